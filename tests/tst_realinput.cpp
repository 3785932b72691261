#include "viewerdriver.h"
#include "xdotool.h"
#include "xkeymap.h"

#include <QApplication>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>

// Keys, pointer moves and clicks on the real window: real input goes through
// the X server and the platform to the picture area and its handlers. The
// window's own ticks are cut off from the stepping engine, so that what the
// input writes stays there to be read, except where a case lets them steer
// the frames.
class TestRealInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void typedCharacters_data();
    void typedCharacters();
    void heldKeyRepeats();
    void pointerOverTheArea_data();
    void pointerOverTheArea();
    void manualStepDirections_data();
    void manualStepDirections();
    void dragBeyondTheWindow_data();
    void dragBeyondTheWindow();
    void clicks_data();
    void clicks();
    void inputSteersTheFrames_data();
    void inputSteersTheFrames();

private:
    // A place given in pixels of the picture area, on the screen.
    QString onScreen(QPoint pixels) const;
    // Moves the pointer there and waits until the move is reported.
    bool moveTo(QPoint pixels);

    Morvek *m_form = nullptr;
    QList<int> m_codes;
    QList<QPointF> m_moves;
    int m_clicks = 0;
};

void TestRealInput::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // A double-click would end this program halfway through: the ending has
    // a suite of its own (tst_ending). Here no two clicks make one, and the
    // double-click handler is cut off as well.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    // Characters beyond the first 256, on keys of their own as a Cyrillic
    // layout has them.
    QVERIFY(xkeymap::addKeys({{0x6cc, 0x6ec},     // Cyrillic_el, Cyrillic_EL
                              {0x6dc, 0x6fc}}));  // Cyrillic_e, Cyrillic_E

    m_form = new Morvek;
    platform::PictureBox &area = m_form->Picture1;
    QObject::disconnect(&m_form->Timer1, nullptr, m_form, nullptr);
    QObject::disconnect(&area, &platform::PictureBox::dblClick, m_form, nullptr);
    connect(&area, &platform::PictureBox::keyPress, this, [this](qint16 code) { m_codes << code; });
    connect(&area, &platform::PictureBox::mouseMove, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, float x, float y) {
                m_moves << QPointF(x, y);
            });
    connect(&area, &platform::PictureBox::click, this, [this] { ++m_clicks; });

    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QTRY_COMPARE(m_form->v2, 8); // start-up done
}

void TestRealInput::cleanupTestCase()
{
    delete m_form;
}

void TestRealInput::init()
{
    // Each case starts with the pointer resting on a place of the window
    // where no case moves it, so that its first move is a change of place:
    // the platform drops a move to where the pointer already was.
    const QPoint rest(5, 495);
    const QPoint restOnScreen = m_form->Picture1.mapToGlobal(rest);
    const QString here = QStringLiteral("x:%1 y:%2 ").arg(restOnScreen.x()).arg(restOnScreen.y());
    if (!xdotool::run(QStringLiteral("getmouselocation")).value_or(QString()).startsWith(here))
        QVERIFY(moveTo(rest));
    m_form->n = 1; // the initial run
    m_form->m = 0;
    m_form->mm = 0;
    m_form->nm = 0;
    m_form->XYold = 0;
    m_form->Timer1.setInterval(500);
    m_codes.clear();
    m_moves.clear();
    m_clicks = 0;
}

QString TestRealInput::onScreen(QPoint pixels) const
{
    const QPoint global = m_form->Picture1.mapToGlobal(pixels);
    return QStringLiteral("%1 %2").arg(global.x()).arg(global.y());
}

bool TestRealInput::moveTo(QPoint pixels)
{
    const qsizetype reported = m_moves.size();
    return xdotool::run("mousemove " + onScreen(pixels))
           && QTest::qWaitFor([&] { return m_moves.size() > reported; });
}

void TestRealInput::typedCharacters_data()
{
    QTest::addColumn<QString>("keys"); // X key names, typed one after another
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("command"); // the pending command afterwards; 1 is unchanged

    QTest::newRow("',' starts a forward run") << "comma" << QList<int>{44} << 3;
    QTest::newRow("'+' typed with Shift starts a forward run") << "plus" << QList<int>{43} << 3;
    QTest::newRow("keypad '+' starts a forward run") << "KP_Add" << QList<int>{43} << 3;
    QTest::newRow("'-' starts a backward run") << "minus" << QList<int>{45} << -1;
    QTest::newRow("keypad '-' starts a backward run") << "KP_Subtract" << QList<int>{45} << -1;
    QTest::newRow("'/' stops or steps backward") << "slash" << QList<int>{47} << -2;
    QTest::newRow("keypad '/' stops or steps backward") << "KP_Divide" << QList<int>{47} << -2;
    QTest::newRow("'*' typed with Shift stops or steps forward") << "asterisk" << QList<int>{42} << 2;
    QTest::newRow("keypad '*' stops or steps forward") << "KP_Multiply" << QList<int>{42} << 2;
    QTest::newRow("'.' stops or steps forward") << "period" << QList<int>{46} << 2;
    QTest::newRow("keypad '.' stops or steps forward") << "KP_Decimal" << QList<int>{46} << 2;
    QTest::newRow("of several commands the last typed wins")
        << "comma period slash" << QList<int>{44, 46, 47} << -2;
    QTest::newRow("letters, digits, space and Enter are typed but do nothing")
        << "a A 0 space Return" << QList<int>{97, 65, 48, 32, 13} << 1;
    // Their codes' low bytes are 27 and '-': only the whole 16-bit code may count.
    QTest::newRow("'Л' and 'Э' are no commands, though their low bytes are Esc and '-'")
        << "Cyrillic_EL Cyrillic_E" << QList<int>{0x41B, 0x42D} << 1;
    QTest::newRow("keys that type no character reach no handler")
        << "Left F1 Shift_L Control_L Alt_L" << QList<int>() << 1;
}

void TestRealInput::typedCharacters()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, codes);
    QFETCH(int, command);

    // The 'x' typed last shows that everything before it has been handled.
    QVERIFY(xdotool::run("key " + keys + " x"));
    QTRY_COMPARE(m_codes, codes + QList<int>{'x'});
    QCOMPARE(m_form->n, command);
}

void TestRealInput::heldKeyRepeats()
{
    QVERIFY(xdotool::run(QStringLiteral("keydown comma")));
    auto release = qScopeGuard([] { xdotool::run(QStringLiteral("keyup comma")); });
    QTRY_VERIFY(m_codes.size() >= 3);
    QCOMPARE(m_codes, QList<int>(m_codes.size(), ','));

    // No repeat may be left over for the next case.
    release.dismiss();
    QVERIFY(xdotool::run(QStringLiteral("keyup comma key x")));
    QTRY_COMPARE(m_codes.last(), int('x'));
}

void TestRealInput::pointerOverTheArea_data()
{
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<QPointF>("user");

    QTest::newRow("top-left pixel is the origin") << QPoint(0, 0) << QPointF(0, 0);
    QTest::newRow("middle of the window") << QPoint(500, 250) << QPointF(7.245641, 4.852082);
    QTest::newRow("bottom-right pixel of the window")
        << QPoint(999, 499) << QPointF(14.476791, 9.684756);
}

void TestRealInput::pointerOverTheArea()
{
    QFETCH(QPoint, pixels);
    QFETCH(QPointF, user);

    QVERIFY(moveTo(pixels));
    QCOMPARE(m_moves.size(), 1);
    QVERIFY2(qAbs(m_moves[0].x() - user.x()) < 1e-4 && qAbs(m_moves[0].y() - user.y()) < 1e-4,
             qPrintable(QStringLiteral("%1, %2").arg(m_moves[0].x()).arg(m_moves[0].y())));
    // Speed mode: the first move over the area replaces the start interval.
    QCOMPARE(m_form->Timer1.interval(), 1);
    QCOMPARE(m_form->n, 1);
}

void TestRealInput::manualStepDirections_data()
{
    QTest::addColumn<QPoint>("step"); // pixels
    QTest::addColumn<int>("command");

    QTest::newRow("right steps forward") << QPoint(10, 0) << 2;
    QTest::newRow("down steps forward") << QPoint(0, 10) << 2;
    QTest::newRow("left steps backward") << QPoint(-10, 0) << -2;
    QTest::newRow("up steps backward") << QPoint(0, -10) << -2;
}

void TestRealInput::manualStepDirections()
{
    QFETCH(QPoint, step);
    QFETCH(int, command);

    m_form->nm = 1;
    const QPoint start(500, 250);
    QVERIFY(moveTo(start));
    QVERIFY(moveTo(start + step));
    QCOMPARE(m_form->n, command);
    QCOMPARE(m_form->Timer1.interval(), 500); // manual stepping leaves the ticks alone
}

void TestRealInput::dragBeyondTheWindow_data()
{
    QTest::addColumn<QPoint>("pixels"); // off the window
    QTest::addColumn<QPointF>("user");
    QTest::addColumn<int>("interval");

    QTest::newRow("left of and below the window: X below 0, Y past the visible part")
        << QPoint(-300, 600) << QPointF(-4.347385, 11.644997) << 1;
    QTest::newRow("far right of and below the window: X*Y above 250 gives 2")
        << QPoint(1400, 700) << QPointF(20.287796, 13.585829) << 2;
}

void TestRealInput::dragBeyondTheWindow()
{
    QFETCH(QPoint, pixels);
    QFETCH(QPointF, user);
    QFETCH(int, interval);

    QVERIFY(moveTo(QPoint(500, 250)));
    QVERIFY(xdotool::run(QStringLiteral("mousedown 1")));
    const auto release = qScopeGuard([] { xdotool::run(QStringLiteral("mouseup 1")); });
    QVERIFY(moveTo(pixels));
    const QPointF reported = m_moves.last();
    QVERIFY2(qAbs(reported.x() - user.x()) < 1e-4 && qAbs(reported.y() - user.y()) < 1e-4,
             qPrintable(QStringLiteral("%1, %2").arg(reported.x()).arg(reported.y())));
    QCOMPARE(m_form->Timer1.interval(), interval);
}

void TestRealInput::clicks_data()
{
    QTest::addColumn<QString>("input"); // from the middle of the window
    QTest::addColumn<int>("clicks");

    QTest::newRow("left click switches the mode") << "click 1" << 1;
    QTest::newRow("right click does not") << "click 3" << 0;
    QTest::newRow("middle click does not") << "click 2" << 0;
    QTest::newRow("two left clicks switch there and back") << "click 1 click 1" << 2;
    QTest::newRow("press over the area, release off the window is no click")
        << "mousedown 1 mousemove 0 0 mouseup 1" << 0;
}

void TestRealInput::clicks()
{
    QFETCH(QString, input);
    QFETCH(int, clicks);

    QVERIFY(moveTo(QPoint(500, 250)));
    QVERIFY(xdotool::run(input));
    // The left click last, elsewhere, shows that everything before it has been handled.
    QVERIFY(xdotool::run("mousemove " + onScreen(QPoint(700, 300)) + " click 1"));
    QTRY_COMPARE(m_clicks, clicks + 1);
    QCOMPARE(m_form->nm, (clicks + 1) % 2);
}

void TestRealInput::inputSteersTheFrames_data()
{
    // Input, given one at a time: X key names, "click", and "right" or
    // "left", a pointer move of 10 pixels.
    QTest::addColumn<QStringList>("input");
    // For each input, how many slots the first tick after it moves on, then
    // how many each later tick does.
    QTest::addColumn<QList<int>>("moves");

    QTest::newRow("'-' runs backward, '.' stops the run in place, '/' steps back")
        << QStringList{"minus", "period", "slash"} << QList<int>{-2, -1, 0, 0, -1, 0};
    QTest::newRow("keypad keys act as the main keyboard's")
        << QStringList{"KP_Subtract", "KP_Add", "KP_Multiply", "KP_Divide"}
        << QList<int>{-2, -1, 2, 1, 0, 0, -1, 0};
    QTest::newRow("a click, then moves step by hand; a second click resumes the run")
        << QStringList{"comma", "click", "right", "right", "left", "click"}
        << QList<int>{2, 1, 1, 1, 0, 0, 1, 0, -1, 0, 1, 1};
}

void TestRealInput::inputSteersTheFrames()
{
    QFETCH(QStringList, input);
    QFETCH(QList<int>, moves);

    // The ticks drive the stepping engine here. The log holds the slot that
    // each tick showed, and a 0 where an input was handled.
    QList<int> log;
    QList<QMetaObject::Connection> connections{
        connect(&m_form->Timer1, &platform::TickTimer::timer, m_form, &Morvek::Timer1_Timer),
        connect(&m_form->Timer1, &platform::TickTimer::timer, this,
                [&] { log << shownSlot(*m_form); }),
        connect(&m_form->Picture1, &platform::PictureBox::keyPress, this, [&] { log << 0; }),
        connect(&m_form->Picture1, &platform::PictureBox::click, this, [&] { log << 0; }),
    };
    const auto disconnectAll = qScopeGuard([&] {
        for (const QMetaObject::Connection &connection : connections)
            disconnect(connection);
    });

    // The pointer comes over the window, as it must for a click: from then
    // on a tick comes every millisecond.
    QPoint pointer(500, 250);
    QVERIFY(moveTo(pointer));
    QTRY_VERIFY(!log.isEmpty());
    connections << connect(&m_form->Picture1, &platform::PictureBox::mouseMove, this,
                           [&] { log << 0; });

    for (qsizetype given = 0; given < input.size(); ++given) {
        const QString &action = input[given];
        if (action == u"right" || action == u"left") {
            pointer.rx() += action == u"right" ? 10 : -10;
            QVERIFY(moveTo(pointer));
        } else {
            QVERIFY(xdotool::run(action == u"click" ? "click 1" : "key " + action));
            QTRY_COMPARE(log.count(0), given + 1);
        }
        QTRY_VERIFY(log.size() - log.lastIndexOf(0) > 3); // three ticks after it
    }

    // Each tick moves on from the slot of the tick before: before any input
    // one forward, as start-up left it.
    QList<int> expected;
    int handled = -1;
    bool firstTick = false;
    int last = 0;
    for (int entry : log) {
        if (entry == 0) {
            ++handled;
            firstTick = true;
            expected << 0;
            continue;
        }
        const int move = handled < 0 ? 1 : moves[2 * handled + (firstTick ? 0 : 1)];
        last = last == 0 ? entry : (last - 1 + move + 8) % 8 + 1;
        expected << last;
        firstTick = false;
    }
    QCOMPARE(log, expected);
}

QTEST_MAIN(TestRealInput)
#include "tst_realinput.moc"
