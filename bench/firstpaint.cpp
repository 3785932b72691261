// Opens one window, `morvek` or a `bare` window of the same size and flags
// with nothing in it, and prints the moment it stands painted on the screen
// (microseconds of the system clock) and the peak memory so far (kB); then
// ends. bench/startup runs it and compares the two.
#include "bench/serversync.h"
#include "viewer/morvek.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Notes whether what fills a window, the window itself or the child widget
// that covers it, has been painted; the window counts as painted once that
// has happened and the window is exposed.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }

    bool painted() const
    {
        return m_contentPainted && m_window->windowHandle() && m_window->windowHandle()->isExposed();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            QWidget *content = m_window->childAt(m_window->rect().center());
            m_contentPainted = m_contentPainted || object == (content ? content : m_window);
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_contentPainted = false;
};

long peakMemoryKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression hwm(R"(VmHWM:\s+(\d+) kB)");
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}

} // namespace

int main(int argc, char *argv[])
{
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    // Morvek starts as app/main.cpp starts it.
    std::optional<platform::ImageArray::Decoding> frames;
    if (!bare)
        frames.emplace(Morvek::decodeFrames());
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    std::unique_ptr<QWidget> window;
    if (bare)
        window = std::make_unique<platform::FixedWindow>(QSize(1000, 500), QStringLiteral("bare"));
    else
        window = std::make_unique<Morvek>(std::move(*frames));
    const PaintWatch watch(window.get());
    window->show();
    while (!watch.painted())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    syncWithServer();

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%lld %ld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
                peakMemoryKb());
    return 0;
}
