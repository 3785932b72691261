// The viewer in a real window, started as the program starts it, telling on
// its standard output what reaches it and what it has done, one line each, so
// that a test in another process can drive it with real input and see where
// it ends. The lines:
//
//   window <id>                 the X window of the form, told first
//   started n=<n>               start-up has returned
//   active                      the form became the active window, with the
//                               keyboard focus, as the window manager allows
//   holding <slots filled>      start-up is held in its event pass (--hold-startup)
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
//   --hold-startup   start-up is held in its first event pass, where it lets
//                    only events other than input run, until the property
//                    _MORVEK_GO is set on the form's window. Input given
//                    meanwhile waits, in its order, for start-up's own event
//                    passes after that: the hold runs no input of its own.
#include "viewerdriver.h"
#include "wmview.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>

#include <xcb/xcb.h>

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

// Notes when a property of the given name is set on any window of the
// program, as the X server reports it. The report comes in the same stream
// as the input, after all input given before the property was set.
class PropertyWatch : public QAbstractNativeEventFilter
{
public:
    explicit PropertyWatch(const char *name)
        : m_atom(wmview::atom(name))
    {
        if (m_atom == XCB_ATOM_NONE)
            qFatal("Cannot name the property %s", name);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool isSet() const { return m_set; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == m_atom)
            m_set = true;
        return false;
    }

private:
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    bool m_set = false;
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
    new EventTap(&form, [](QEvent *event) {
        if (event->type() == QEvent::WindowActivate)
            say(QStringLiteral("active"));
    });

    say(QStringLiteral("window %1").arg(form.winId()));

    // Held inside start-up, the program lets events other than input run
    // until it is told to go on; start-up's own passes then get the input.
    if (options.contains(u"--hold-startup")) {
        const auto hold = [&] {
            const PropertyWatch go("_MORVEK_GO");
            int filled = 0;
            for (int slot = 1; slot <= 8; ++slot)
                filled += form.pic.at(slot).isNull() ? 0 : 1;
            say(QStringLiteral("holding %1").arg(filled));
            while (!go.isSet())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                                | QEventLoop::WaitForMoreEvents);
            // The input set aside here has spent the wake-up that came with
            // it; without a fresh one the next pass would not look for it.
            QCoreApplication::eventDispatcher()->wakeUp();
        };
        // Start-up runs inside show(), so a call queued now runs in its
        // first event pass.
        QMetaObject::invokeMethod(&application, hold, Qt::QueuedConnection);
    }

    form.show();
    const int status = QApplication::exec();
    say(QStringLiteral("left the event loop"));
    return status;
}
