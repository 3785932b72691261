#include "viewer/morvek.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <optional>

// The frames decoded before the application object exists, as the program
// decodes them, make the same window as frames the window decodes itself,
// and the window opens as usual.
class TestDecodeAhead : public QObject
{
    Q_OBJECT

public:
    explicit TestDecodeAhead(platform::ImageArray::Decoding frames)
        : m_frames(std::move(frames))
    {
    }

private slots:
    void samePicturesInTheSameHolders();
    void windowSystemEventsArrive();

private:
    std::optional<platform::ImageArray::Decoding> m_frames;
    std::optional<Morvek> m_form;
};

void TestDecodeAhead::samePicturesInTheSameHolders()
{
    m_form.emplace(std::move(*m_frames));
    const Morvek later;
    QCOMPARE(m_form->Image1.holders().size(), later.Image1.holders().size());
    for (std::size_t i = 0; i < later.Image1.holders().size(); ++i) {
        const platform::ImageHolder &expected = later.Image1.holders()[i];
        const platform::ImageHolder &holder = m_form->Image1.holders()[i];
        QCOMPARE(holder.index(), expected.index());
        QCOMPARE(holder.picture().toImage(), expected.picture().toImage());
    }
}

// Ends an event loop once a window is exposed on the screen.
class Exposed : public QObject
{
public:
    Exposed(QWidget *window, QEventLoop *loop)
        : m_window(window)
        , m_loop(loop)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && object == m_window->windowHandle())
            QTimer::singleShot(0, m_loop, [this] {
                if (m_window->windowHandle()->isExposed())
                    m_loop->exit(0);
            });
        return false;
    }

private:
    QWidget *m_window;
    QEventLoop *m_loop;
};

void TestDecodeAhead::windowSystemEventsArrive()
{
    // Decoders that used Qt's objects before the application existed would
    // have Qt take a worker thread for its main thread. Then the window
    // system's events no longer wake this thread; a loop that nothing else
    // wakes would wait for the window to be exposed until it gives up.
    QVERIFY(m_form);
    QEventLoop loop;
    const Exposed exposed(&*m_form, &loop);
    QTimer::singleShot(20000, &loop, [&] { loop.exit(1); });
    m_form->show();
    // Start-up inside show() lets events run; the window may be exposed by then.
    if (!m_form->windowHandle()->isExposed())
        QCOMPARE(loop.exec(), 0);
    QVERIFY(m_form->windowHandle()->isExposed());
}

int main(int argc, char *argv[])
{
    auto frames = Morvek::decodeFrames();
    QApplication application(argc, argv);
    TestDecodeAhead test(std::move(frames));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_decodeahead.moc"
