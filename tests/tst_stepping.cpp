/*
 * Tests frame stepping through a ViewerDriver whose window timer is cut off, so each tick is a
 * direct call to Timer1_Timer. Script rows replay whole sequences and expect the played string
 * back unchanged. Transition rows set n, m and mm by hand, tick once from each of the eight values
 * of l, and check how far it moved and the values left behind. Two more tests watch start-up fill
 * the slots pass by pass, and let the real 500 ms timer drive a shown window.
 */
#include "viewerdriver.h"

#include <QTest>

#include <functional>

// The stepping engine and start-up, driven tick by tick; a frame is told by
// which picture the picture area shows, not by what it looks like.
class TestStepping : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void transitions_data();
    void transitions();
    void startupFillsSlotsInOrder();
    void realTimerShowsTheSecondSlotFirst();
};

void TestStepping::sequences_data()
{
    QTest::addColumn<QString>("script");

    QTest::newRow("start runs forward from slot 2 and wraps after 8")
        << "2 3 4 5 6 7 8 1 2";
    QTest::newRow("tick inside start-up shows slot 1 and moves nothing")
        << "1 | 2 3 4";
    // The tick inside start-up shows slot 1 even with n=-1 written before it, and the ticks after
    // start-up go forward as if nothing had been written.
    QTest::newRow("command pending inside start-up waits without modulus, then is replaced")
        << "n=-1 1 | 2 3";
    QTest::newRow("start backward moves two back, then one a tick")
        << "2 3 4 n=-1 2 1 8 7";
    QTest::newRow("start forward after backward moves two forward")
        << "2 3 4 n=-1 2 1 8 n=3 2 3 4";
    QTest::newRow("repeated backward start moves two again")
        << "2 3 n=-1 1 8 n=-1 6 5";
    QTest::newRow("repeated forward start moves two again")
        << "2 3 n=3 5 6 n=3 8 1";
    QTest::newRow("step back from the initial run, then single steps")
        << "2 3 4 n=-2 3 3 3 n=-2 2 n=-2 1";
    QTest::newRow("step forward from the initial run, then single steps")
        << "2 3 4 n=2 5 5 5 n=2 6 n=2 7";
    QTest::newRow("stop forward during a marked forward run stays in place")
        << "2 3 n=3 5 6 n=2 6 6 6 n=2 7";
    QTest::newRow("stop backward during a marked forward run stays in place")
        << "2 3 n=3 5 6 n=-2 6 6 6 n=-2 5";
    QTest::newRow("stop backward during a backward run stays in place")
        << "2 3 n=-1 1 8 n=-2 8 8 8 n=-2 7";
    QTest::newRow("stop forward during a backward run stays in place")
        << "2 3 n=-1 1 8 n=2 8 8 8 n=2 1";
    QTest::newRow("runs from a standstill move two at their first tick")
        << "2 3 n=2 4 4 n=-1 2 1";
    QTest::newRow("forward run from a standstill after a step back")
        << "2 3 n=-2 2 2 n=3 4 5";
    // n=-1 is overwritten by n=3 before the tick, so the run moves two forward from 3 to 5, just
    // as a lone n=3 would.
    QTest::newRow("only the last command before a tick acts")
        << "2 3 n=-1 n=3 5 6";
}

void TestStepping::sequences()
{
    QFETCH(QString, script);
    ViewerDriver driver;
    // A mismatch prints both strings, so the first differing number points at the tick where the
    // engine went its own way.
    QCOMPARE(driver.play(script), script);
}

void TestStepping::transitions_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("mm");
    QTest::addColumn<int>("command"); // 0: none
    QTest::addColumn<int>("move");    // frames, modulo 8
    QTest::addColumn<int>("nAfter");
    QTest::addColumn<int>("mAfter");
    QTest::addColumn<int>("mmAfter");

    // Each State is one (n, m, mm) triple that a row starts from or is expected to end in.
    struct State
    {
        const char *name;
        int n, m, mm;
    };
    const State initial{"initial forward run", 1, 0, 0};
    const State marked{"marked forward run", 1, 0, 1};
    const State backward{"backward run", 1, 1, 0};
    const State standstill{"standstill", 0, 0, 0};

    const auto row = [](const State &s, int command, int move, const State &after) {
        QTest::addRow("%s, command %d", s.name, command)
            << s.n << s.m << s.mm << command << move << after.n << after.m << after.mm;
    };
    // Commands -1 and 3 act the same from every state: -1 moves two back and ends in the backward
    // run, 3 moves two forward and ends in the marked run.
    for (const State &s : {initial, marked, backward, standstill}) {
        row(s, -1, -2, backward);
        row(s, 3, +2, marked);
    }
    // The rows below cover command 0, where the state's own n stays, and the commands -2 and 2 for
    // each state.
    row(initial, 0, +1, initial);
    row(initial, -2, -1, standstill);
    row(initial, 2, +1, standstill);
    row(marked, 0, +1, marked);
    row(marked, -2, 0, standstill);
    row(marked, 2, 0, standstill);
    row(backward, 0, -1, backward);
    row(backward, -2, 0, standstill);
    row(backward, 2, 0, standstill);
    row(standstill, 0, 0, standstill);
    row(standstill, -2, -1, standstill);
    row(standstill, 2, +1, standstill);
}

void TestStepping::transitions()
{
    QFETCH(int, n);
    QFETCH(int, m);
    QFETCH(int, mm);
    QFETCH(int, command);
    QFETCH(int, move);

    // Every row runs from all eight start values, so wrapping past either end is checked, for
    // example start 7 with move +2.
    for (int start = 0; start < 8; ++start) {
        ViewerDriver driver;
        Morvek &form = driver.form();
        // Running start-up first fills the slots the tick shows; setting the fields after it keeps
        // start-up from overwriting them.
        driver.play("");
        form.l = start;
        // Command 0 keeps the state's own n; any other command takes its place, as one written
        // just before a tick would.
        form.n = command != 0 ? command : n;
        form.m = m;
        form.mm = mm;

        form.Timer1_Timer();

        // The doubled modulus keeps the expected l in 0..7 for negative moves: start 0 and move -2
        // give -2 % 8 = -2, then (-2 + 8) % 8 = 6.
        QCOMPARE(form.l, ((start + move) % 8 + 8) % 8);
        // The shown slot is one more than l, so l = 6 must show slot 7.
        QCOMPARE(driver.shownSlot(), form.l + 1);
        QTEST(form.n, "nAfter");
        QTEST(form.m, "mAfter");
        QTEST(form.mm, "mmAfter");
    }
}

void TestStepping::startupFillsSlotsInOrder()
{
    ViewerDriver driver;
    Morvek &form = driver.form();
    // An event that counts the filled slots and queues itself again runs
    // once in each of start-up's event passes.
    QList<int> filledSeen;
    // Counts slots from 1 up to the first empty one, so a slot filled out of order is not counted
    // until the gap before it is filled.
    std::function<void()> look = [&] {
        int filled = 0;
        while (filled < 8 && !form.pic[filled + 1].isNull())
            ++filled;
        filledSeen << filled;
        // Stops queuing itself after eight samples, one for each pass the test expects.
        if (filledSeen.size() < 8)
            QMetaObject::invokeMethod(&form, look, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&form, look, Qt::QueuedConnection);
    driver.play("");

    QCOMPARE(filledSeen, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    // Index 0 of pic stays empty; the filled slots are 1 to 8.
    QVERIFY(form.pic[0].isNull());
    for (int slot = 1; slot <= 8; ++slot)
        QCOMPARE(form.pic[slot].cacheKey(), form.Image1(slot).picture().cacheKey());
    // The values start-up must leave; the initial forward run in the transition rows also starts
    // from n = 1.
    QCOMPARE(form.n, 1);
    QCOMPARE(form.hl, 0);
    QCOMPARE(form.v1, 7);
    QCOMPARE(form.v2, 8);
}

void TestStepping::realTimerShowsTheSecondSlotFirst()
{
    Morvek form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.Timer1.interval(), 500);
    // Right after activation nothing is shown; the first picture awaited is slot 2, not slot 1,
    // then slot 3, each within five seconds.
    QVERIFY(form.Picture1.picture().isNull());
    QTRY_COMPARE_WITH_TIMEOUT(form.Picture1.picture().cacheKey(),
                              form.Image1(2).picture().cacheKey(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(form.Picture1.picture().cacheKey(),
                              form.Image1(3).picture().cacheKey(), 5000);
}

QTEST_MAIN(TestStepping)
#include "tst_stepping.moc"
