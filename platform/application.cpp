#include "platform/application.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// What Qt is told, kept for the life of the application as Qt requires.
int qtArgumentCount = 0;
char *qtArguments[4] = {};

// The platform the user names; none when the environment names none.
QByteArray namedPlatform()
{
    return qgetenv("QT_QPA_PLATFORM").trimmed();
}

// Ends the program before it has a window, with one line on standard error.
[[noreturn]] void refuse(const QByteArray &why)
{
    std::fprintf(stderr, "morvek: %s\n", why.constData());
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

QByteArray whyNoWindow()
{
    const QByteArray platform = namedPlatform();
    if (!platform.isEmpty() && platform != "xcb")
        return "cannot open the window on the platform '" + platform
               + "' that QT_QPA_PLATFORM names";
    const QByteArray display = qgetenv("DISPLAY");
    if (!display.isEmpty())
        return "cannot reach the X server of DISPLAY " + display;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "no X server to open the window on: DISPLAY is not set, and this Wayland session"
               " offers no XWayland";
    return "no X server to open the window on: DISPLAY is not set";
}

// Qt tells why it cannot open a display in warnings, then ends the program
// with an abort and advice to reinstall it. While the application object is
// made, its messages are held back: on that failure only the reason is told,
// otherwise they are passed on as they came.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> heldMessages;
QtMessageHandler passOn = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        refuse(whyNoWindow());
    heldMessages.append({type, QByteArray(context.category), text});
}

void releaseMessages()
{
    qInstallMessageHandler(passOn);
    for (const HeldMessage &message : std::as_const(heldMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}

int &prepare(char *programName)
{
    static char unnamed[] = "morvek";
    qtArguments[qtArgumentCount++] = programName ? programName : unnamed;
    // A platform named in the environment wins; otherwise the X server, also
    // in a Wayland session, where Qt would take Wayland itself.
    if (namedPlatform().isEmpty()) {
        static char platformOption[] = "-platform";
        static char x11[] = "xcb";
        qtArguments[qtArgumentCount++] = platformOption;
        qtArguments[qtArgumentCount++] = x11;
    }

    // One pixel of a frame is one pixel of the screen at any density: Qt
    // scales nothing, whatever the screen's dots per inch or the user's
    // scale factors say.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    for (const char *factors : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                "QT_AUTO_SCREEN_SCALE_FACTOR"})
        qunsetenv(factors);

    passOn = qInstallMessageHandler(holdMessage);
    return qtArgumentCount;
}

} // namespace

Application::Application(char *programName)
    : QApplication(prepare(programName), qtArguments)
{
    if (platformName().startsWith(u"wayland"))
        refuse("the window needs an X server and does not run on Wayland; unset QT_QPA_PLATFORM"
               " to run it through XWayland");
    releaseMessages();
}

} // namespace platform
