#include "viewer/morvek.h"
#include "wmview.h"

#include <QGuiApplication>
#include <QTest>

namespace {

constexpr std::uint32_t normalState = 1, iconicState = 3;
constexpr std::uint32_t stateAdd = 1;
// Requests that stand for the user's own, as from a pager or task bar.
constexpr std::uint32_t fromPager = 2;

} // namespace

// The window under a window manager that goes by the standard hints (IceWM):
// it offers no way to close, minimize, maximize or resize the window, draws
// no button for any of that nor for a window menu, and refuses to minimize or
// maximize it when a pager or the program itself asks.
class TestHintsHonoured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void notAnAllowedAction_data();
    void notAnAllowedAction();
    void noTitleBarButton_data();
    void noTitleBarButton();
    void requestRefused_data();
    void requestRefused();

private:
    xcb_window_t window() const { return static_cast<xcb_window_t>(m_form->winId()); }

    Morvek *m_form = nullptr;
};

void TestHintsHonoured::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const std::optional<QByteArray> wm = wmview::windowManagerName();
    QVERIFY2(wm && wm->startsWith("IceWM"), wm ? wm->constData() : "no window manager");

    m_form = new Morvek;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestHintsHonoured::cleanupTestCase()
{
    delete m_form;
}

void TestHintsHonoured::notAnAllowedAction_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("no close button or menu entry") << QByteArray("_NET_WM_ACTION_CLOSE");
    QTest::newRow("no minimize button") << QByteArray("_NET_WM_ACTION_MINIMIZE");
    QTest::newRow("no maximize across") << QByteArray("_NET_WM_ACTION_MAXIMIZE_HORZ");
    QTest::newRow("no maximize down") << QByteArray("_NET_WM_ACTION_MAXIMIZE_VERT");
    QTest::newRow("no resizing") << QByteArray("_NET_WM_ACTION_RESIZE");
}

void TestHintsHonoured::notAnAllowedAction()
{
    QFETCH(QByteArray, action);
    const auto allowed = [this] { return wmview::atomNames(window(), "_NET_WM_ALLOWED_ACTIONS"); };
    // Moving is allowed; once it is listed, the window manager has set the list.
    QTRY_VERIFY(allowed().contains("_NET_WM_ACTION_MOVE"));
    QVERIFY2(!allowed().contains(action), allowed().join(", ").constData());
}

// IceWM names each button of a title bar after what it does.
void TestHintsHonoured::noTitleBarButton_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("no window menu, which IceWM draws as a red cross") << QByteArray("SysMenu");
    QTest::newRow("no close button") << QByteArray("Close");
    QTest::newRow("no minimize button") << QByteArray("Minimize");
    QTest::newRow("no maximize button") << QByteArray("Maximize");
}

void TestHintsHonoured::noTitleBarButton()
{
    QFETCH(QByteArray, button);
    const auto frame = [this] { return wmview::descendantNames(wmview::frameWindow(window())); };
    // The title bar and its buttons come with the frame.
    QTRY_VERIFY(frame().contains("TitleBar"));
    QVERIFY2(!frame().contains(button), frame().join(", ").constData());
}

void TestHintsHonoured::requestRefused_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QList<std::uint32_t>>("data");
    QTest::newRow("iconify the ICCCM way, WM_CHANGE_STATE")
        << QByteArray("WM_CHANGE_STATE") << QList<std::uint32_t>{iconicState, 0, 0, 0, 0};
    QTest::newRow("minimize as hidden in _NET_WM_STATE")
        << QByteArray("_NET_WM_STATE")
        << QList<std::uint32_t>{stateAdd, wmview::atom("_NET_WM_STATE_HIDDEN"), 0, fromPager, 0};
    QTest::newRow("maximize both ways in _NET_WM_STATE")
        << QByteArray("_NET_WM_STATE")
        << QList<std::uint32_t>{stateAdd, wmview::atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                                wmview::atom("_NET_WM_STATE_MAXIMIZED_VERT"), fromPager, 0};
}

void TestHintsHonoured::requestRefused()
{
    QFETCH(QByteArray, type);
    QFETCH(QList<std::uint32_t>, data);
    QCOMPARE(data.size(), 5);

    wmview::request(window(), type.constData(), {data[0], data[1], data[2], data[3], data[4]});
    QVERIFY(wmview::waitUntilHandled(window()));

    QCOMPARE(wmview::wmState(window()).value_or(0), normalState);
    const QByteArrayList state = wmview::atomNames(window(), "_NET_WM_STATE");
    for (const char *changed : {"_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                "_NET_WM_STATE_MAXIMIZED_VERT"})
        QVERIFY2(!state.contains(changed), state.join(", ").constData());
}

QTEST_MAIN(TestHintsHonoured)
#include "tst_hintshonoured.moc"
