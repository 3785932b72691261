// The viewer in a real window, started as the program starts it, telling on
// its standard output what reaches it and what it has done, one line each, so
// that a test in another process can drive it with real input and see where
// it ends. The lines:
//
//   started n=<n>               start-up has returned
//   holding <slots filled>      start-up is letting events run (--hold-startup)
//   arrives key <code>...       a key reached the picture area (the characters it types)
//   arrives press|release|dblclick|move
//                               a mouse event reached the picture area
//   key <code> n=<n>            Picture1_KeyPress has returned
//   click nm=<nm> n=<n>         Picture1_Click has returned
//   dblclick                    Picture1_DblClick has returned
//   move nm=<nm> n=<n> interval=<ms>
//                               Picture1_MouseMove has returned
//   tick <slot>                 Timer1_Timer has returned, showing that slot (0: none)
//   left the event loop
//
// The "arrives" lines come before the program sees the event, the others
// after its handler, so the output of a program that ends in a handler stops
// at the line of the event that ended it.
//
// Options:
//   --timer-stopped  the timer starts stopped, so no tick comes before a
//                    pointer move sets an interval
//   --hold-startup   start-up is held in its first event pass until a key
//                    or a double-click has been handled there
#include "viewerdriver.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>

#include <cstdio>
#include <functional>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Calls a function for every event that reaches the object, before the object.
class EventTap : public QObject
{
public:
    EventTap(QObject *target, std::function<void(QEvent *)> tap)
        : QObject(target)
        , m_tap(std::move(tap))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_tap(event);
        return false;
    }

private:
    std::function<void(QEvent *)> m_tap;
};

void tellArrivals(QEvent *event)
{
    static const QHash<QEvent::Type, QString> mouse{
        {QEvent::MouseButtonPress, QStringLiteral("press")},
        {QEvent::MouseButtonRelease, QStringLiteral("release")},
        {QEvent::MouseButtonDblClick, QStringLiteral("dblclick")},
        {QEvent::MouseMove, QStringLiteral("move")},
    };
    if (event->type() == QEvent::KeyPress) {
        QString line = QStringLiteral("arrives key");
        for (QChar character : static_cast<QKeyEvent *>(event)->text())
            line += u' ' + QString::number(character.unicode());
        say(line);
    } else if (mouse.contains(event->type())) {
        say(QStringLiteral("arrives ") + mouse.value(event->type()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList options = QApplication::arguments().mid(1);

    Morvek form;
    if (options.contains(u"--timer-stopped"))
        form.Timer1.setInterval(0);

    // Connected after the form's own handlers, so these run after them.
    QObject::connect(&form, &Morvek::activated, [&] {
        say(QStringLiteral("started n=%1").arg(form.n));
    });
    QObject::connect(&form.Picture1, &platform::PictureBox::keyPress, [&](qint16 code) {
        say(QStringLiteral("key %1 n=%2").arg(code).arg(form.n));
    });
    QObject::connect(&form.Picture1, &platform::PictureBox::click, [&] {
        say(QStringLiteral("click nm=%1 n=%2").arg(form.nm).arg(form.n));
    });
    QObject::connect(&form.Picture1, &platform::PictureBox::dblClick,
                     [] { say(QStringLiteral("dblclick")); });
    QObject::connect(&form.Picture1, &platform::PictureBox::mouseMove, [&] {
        say(QStringLiteral("move nm=%1 n=%2 interval=%3")
                .arg(form.nm)
                .arg(form.n)
                .arg(form.Timer1.interval()));
    });
    QObject::connect(&form.Timer1, &platform::TickTimer::timer,
                     [&] { say(QStringLiteral("tick %1").arg(shownSlot(form))); });
    new EventTap(&form.Picture1, tellArrivals);

    // Held inside start-up, the program lets events run until one of them
    // has been handled there.
    bool handled = false;
    const auto hold = [&] {
        int filled = 0;
        for (int slot = 1; slot <= 8; ++slot)
            filled += form.pic.at(slot).isNull() ? 0 : 1;
        say(QStringLiteral("holding %1").arg(filled));
        while (!handled)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    if (options.contains(u"--hold-startup")) {
        QObject::connect(&form.Picture1, &platform::PictureBox::keyPress, [&] { handled = true; });
        QObject::connect(&form.Picture1, &platform::PictureBox::dblClick, [&] { handled = true; });
        // Start-up runs right after the first activation reaches the form, so
        // a call queued at that moment runs inside start-up's first event pass.
        new EventTap(&form, [&, activated = false](QEvent *event) mutable {
            if (event->type() == QEvent::WindowActivate && !activated) {
                activated = true;
                QMetaObject::invokeMethod(&form, hold, Qt::QueuedConnection);
            }
        });
    }

    form.show();
    const int status = QApplication::exec();
    say(QStringLiteral("left the event loop"));
    return status;
}
