/*
 * Runs scripts against a Morvek whose timer no longer reaches it. Tokens before the bar are queued
 * as events and run while Form_Activate processes events, and the rest run one by one afterwards.
 * Each adds its result to m_played, which play() joins back into a script.
 */
#include "viewerdriver.h"

#include <QMetaObject>

ViewerDriver::ViewerDriver()
{
    QObject::disconnect(&m_form.Timer1, nullptr, &m_form, nullptr);
}

QString ViewerDriver::play(const QString &script)
{
    // Cleared so that one driver can play more than once; tests call play("") and then set fields.
    m_played.clear();
    const QStringList tokens = script.split(u' ', Qt::SkipEmptyParts);
    // -1 when there is no bar: nothing is queued, no bar is written, and every token runs after
    // start-up. For "1 | 2 3" it is 1, so "1" is queued and "2" and "3" follow start-up.
    const qsizetype fillEnd = tokens.indexOf(u"|");

    // Tokens before the bar are queued now and so run inside start-up's
    // first event pass, in their order.
    for (qsizetype i = 0; i < fillEnd; ++i) {
        // The token is copied into the lambda because the event runs after this loop has ended.
        QMetaObject::invokeMethod(
            &m_form, [this, token = tokens[i]] { m_played << run(token); },
            Qt::QueuedConnection);
    }
    m_form.Form_Activate();
    if (fillEnd >= 0)
        m_played << QStringLiteral("|");
    for (qsizetype i = fillEnd + 1; i < tokens.size(); ++i)
        m_played << run(tokens[i]);
    return m_played.join(u' ');
}

int shownSlot(const Morvek &form)
{
    if (form.Picture1.picture().isNull())
        return 0;
    const qint64 shown = form.Picture1.picture().cacheKey();
    for (int slot = 1; slot <= 8; ++slot) {
        if (form.Image1(slot).picture().cacheKey() == shown)
            return slot;
    }
    // Also 0 when the shown picture is none of the slots' pixmaps.
    return 0;
}

QString ViewerDriver::run(const QString &token)
{
    bool isNumber = false;
    // Any integer counts as a tick; its value is not used, since the answer is the slot read back
    // afterwards.
    token.toInt(&isNumber);
    if (isNumber) {
        m_form.Timer1_Timer();
        return QString::number(shownSlot());
    }
    if (token.size() == 3 && token.startsWith(u'\'') && token.endsWith(u'\'')) {
        m_form.Picture1_KeyPress(static_cast<qint16>(token[1].unicode()));
        return token;
    }
    if (token == u"click") {
        m_form.Picture1_Click();
        return token;
    }
    if (token == u"move+" || token == u"move-") {
        // A move along the diagonal whose X + Y grows or shrinks by one unit.
        const float sum = m_form.XYold + (token == u"move+" ? 1.0f : -1.0f);
        m_form.Picture1_MouseMove(Qt::NoButton, Qt::NoModifier, sum / 2, sum / 2);
        return token;
    }
    if (token.startsWith(u"n=")) {
        m_form.n = token.mid(2).toInt();
        return token;
    }
    // qFatal aborts the run, so a mistyped token can never pass as some other action.
    qFatal("Unknown script token '%s'", qUtf8Printable(token));
}
