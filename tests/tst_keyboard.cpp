/*
 * Feeds typed character codes to Morvek's key handler through a ViewerDriver. codes lets two ticks
 * show slots 2 and 3 and then sends one code straight to Picture1_KeyPress. It checks the command
 * left pending in n and that nothing else in the form changed. sequences replays scripts of keys,
 * ticks and clicks and expects play to hand each script back unchanged.
 */
#include "viewerdriver.h"

#include <QTest>

// The typed characters that steer the animation.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
    void sequences_data();
    void sequences();
};

void TestKeyboard::codes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("command"); // the pending command after the key; 1 is unchanged

    QTest::newRow("'-' starts a backward run") << 45 << -1;
    QTest::newRow("'+' starts a forward run") << 43 << 3;
    QTest::newRow("',' starts a forward run") << 44 << 3;
    QTest::newRow("'/' stops or steps backward") << 47 << -2;
    QTest::newRow("'*' stops or steps forward") << 42 << 2;
    QTest::newRow("'.' stops or steps forward") << 46 << 2;
    QTest::newRow("')' next to the commands does nothing") << 41 << 1;
    QTest::newRow("'0' next to the commands does nothing") << 48 << 1;
    QTest::newRow("letter does nothing") << int('a') << 1;
    QTest::newRow("space does nothing") << 32 << 1;
    QTest::newRow("Enter does nothing") << 13 << 1;
    QTest::newRow("code 0 does nothing") << 0 << 1;
    QTest::newRow("negative code does nothing") << -1 << 1;
    // 301 keeps '-' in its low byte: a handler that looked at that byte alone would start a
    // backward run, so 1 here shows that the whole code is compared.
    QTest::newRow("code whose low byte is '-' does nothing") << 256 + 45 << 1;
    // 0xFF0D as a qint16 is -243, and the cast in codes gives that value back unchanged.
    QTest::newRow("fullwidth hyphen-minus does nothing") << int(qint16(0xFF0D)) << 1;
    // The smallest qint16, the far end of the range the handler can receive.
    QTest::newRow("lowest code does nothing") << -32768 << 1;
}

void TestKeyboard::codes()
{
    QFETCH(int, code);
    QFETCH(int, command);

    ViewerDriver driver;
    Morvek &form = driver.form();
    // Slots 2 and 3 are shown first, so the key arrives once the animation runs rather than before
    // the first tick, which sequences covers on its own.
    driver.play("2 3");
    // Reads every other field the handler could touch, afresh on each call; XYold is already a
    // float and the rest are converted, so one list compares them all.
    const auto others = [&] {
        return QList<float>{float(form.l), float(form.m), float(form.mm), float(form.nm),
                            float(form.n1), float(form.m1), float(form.mm1), float(form.hl),
                            float(form.v1), float(form.v2), form.XYold,
                            float(form.Timer1.interval())};
    };
    const QList<float> before = others();

    // Every row's code fits in qint16, so the cast changes no value; no tick runs after the key,
    // so its command stays pending in n.
    form.Picture1_KeyPress(static_cast<qint16>(code));

    QCOMPARE(form.n, command);
    QCOMPARE(others(), before);
}

void TestKeyboard::sequences_data()
{
    QTest::addColumn<QString>("script");

    // In each script, quoted characters are keys, click is a click and bare numbers are the slots
    // successive ticks show, as the row names read them.
    QTest::newRow("the same step twice between ticks steps once") << "2 3 '.' '.' 4 4";
    QTest::newRow("the same run start twice between ticks moves two, not four") << "2 3 ',' ',' 5 6";
    QTest::newRow("of two commands the last wins: step back") << "2 3 '.' '/' 2 2";
    QTest::newRow("of two commands the last wins: step forward") << "2 3 ',' '.' 4 4";
    QTest::newRow("a tick between two commands runs both") << "2 3 ',' 5 '.' 5 5";
    QTest::newRow("forward start during its own run moves two again") << "2 ',' 4 5 ',' 7 8";
    QTest::newRow("backward start during its own run moves two again") << "2 '-' 8 7 '-' 5 4";
    QTest::newRow("'-' in the initial run") << "2 3 4 '-' 2 1 8 7";
    QTest::newRow("',' after '-'") << "2 3 '-' 1 8 ',' 2 3 4";
    QTest::newRow("'/' steps back from the initial run and stands") << "2 3 4 '/' 3 3 '/' 2";
    QTest::newRow("'.' steps forward from the initial run and stands") << "2 3 4 '.' 5 5 '.' 6";
    QTest::newRow("'.' stops a marked forward run in place") << "2 ',' 4 5 '.' 5 5";
    QTest::newRow("'/' stops a backward run in place") << "2 '-' 8 7 '/' 7 7";
    QTest::newRow("'+' acts as ',' and '*' as '.'") << "2 3 '+' 5 6 '*' 6 6";
    QTest::newRow("'/' before the first tick shows slot 8") << "'/' 8 8";
    QTest::newRow("'.' before the first tick shows slot 2") << "'.' 2 2";
    QTest::newRow("',' before the first tick shows 3 4 5") << "',' 3 4 5";
    QTest::newRow("'-' before the first tick shows 7 6 5") << "'-' 7 6 5";
    QTest::newRow("',' held moves two a tick") << "2 ',' 4 ',' 6 ',' 8";
    QTest::newRow("'-' held moves two back a tick") << "2 '-' 8 '-' 6 '-' 4";
    QTest::newRow("'/' held stops a marked run, then steps back") << "2 ',' 4 '/' 4 '/' 3 '/' 2";
    QTest::newRow("a key inside start-up is replaced by the start") << "',' | 2 3 4";
    QTest::newRow("a key inside start-up waits through a tick there, then is replaced")
        << "'-' 1 | 2 3";
    QTest::newRow("a key in manual stepping pending at the restore is lost")
        << "2 3 click 4 '/' click 5 6";
    QTest::newRow("a run started in manual stepping gives way to the saved run")
        << "2 3 click 4 '-' 2 1 click 2 3";
}

void TestKeyboard::sequences()
{
    QFETCH(QString, script);
    ViewerDriver driver;
    // Comparing the returned text with the script puts both into QCOMPARE's failure message.
    QCOMPARE(driver.play(script), script);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
