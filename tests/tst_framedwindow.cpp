#include "viewer/morvek.h"
#include "wmview.h"
#include "xdotool.h"
#include "xwatch.h"

#include <QGuiApplication>
#include <QTest>

#include <memory>
#include <optional>

namespace {

constexpr std::uint32_t stateAdd = 1;
// Requests that stand for the user's own, as from a pager or task bar.
constexpr std::uint32_t fromPager = 2;

} // namespace

// The window in the frame that the window manager puts around it, under each
// of the window managers the tests run (MORVEK_WM): the inside keeps its size
// whatever the window manager does to the frame.
class TestFramedWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void insideKeptThroughFullScreen_data();
    void insideKeptThroughFullScreen();

private:
    xcb_window_t window() const { return static_cast<xcb_window_t>(m_form->winId()); }

    std::unique_ptr<Morvek> m_form;
};

void TestFramedWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(wmview::windowManagerName(), "no window manager");
}

void TestFramedWindow::cleanup()
{
    m_form.reset();
}

void TestFramedWindow::insideKeptThroughFullScreen_data()
{
    QTest::addColumn<QString>("keys"); // typed with xdotool; none: a request in _NET_WM_STATE
    QTest::newRow("full screen asked in _NET_WM_STATE, as by a pager") << QString();
    QTest::newRow("Alt+F11, IceWM's key for full screen") << QStringLiteral("alt+F11");
}

void TestFramedWindow::insideKeptThroughFullScreen()
{
    QFETCH(QString, keys);
    if (!keys.isEmpty() && !wmview::windowManagerName().value_or("").startsWith("IceWM"))
        QSKIP("only IceWM makes a window full screen by this key");

    m_form = std::make_unique<Morvek>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    const auto frame = [this] { return wmview::frameGeometry(window()); };
    QTRY_VERIFY(frame());
    const std::optional<QRect> before = frame();

    xwatch::SizeLog sizes(window());
    if (keys.isEmpty()) {
        wmview::request(window(), "_NET_WM_STATE",
                        {stateAdd, wmview::atom("_NET_WM_STATE_FULLSCREEN"), 0, fromPager, 0});
    } else {
        QVERIFY(xdotool::run("key " + keys));
    }
    QVERIFY(wmview::waitUntilHandled(window()));

    // A window manager that made the window full screen all the same finds it
    // leaving that state, and puts the frame back.
    QTRY_VERIFY2(!wmview::atomNames(window(), "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"),
                 wmview::atomNames(window(), "_NET_WM_STATE").join(", ").constData());
    QTRY_COMPARE(frame(), before);
    QCOMPARE(wmview::insideGeometry(window()).size(), QSize(1000, 500));
    for (const QSize size : sizes.sizes())
        QCOMPARE(size, QSize(1000, 500));
}

QTEST_MAIN(TestFramedWindow)
#include "tst_framedwindow.moc"
