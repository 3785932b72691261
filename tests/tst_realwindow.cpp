#include "viewer/morvek.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

// The window on a real X server with a window manager, read back through the
// X properties that the window manager sees and the pixels on the screen.
class TestRealWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowManagerHints();
    void centredAtItsClientSize();
    void emptyUntilTheFirstTickThenSlotTwo();

private:
    QString xprop(const QString &property) const;
    QImage screenPixels() const;

    Morvek *m_form = nullptr;
};

void TestRealWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_form = new Morvek;
    // Held still until the empty picture area has been seen on the screen.
    m_form->Timer1.setInterval(0);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestRealWindow::cleanupTestCase()
{
    delete m_form;
}

QString TestRealWindow::xprop(const QString &property) const
{
    QProcess process;
    process.start("xprop", {"-id", QString::number(m_form->winId()), "-notype", property});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QImage TestRealWindow::screenPixels() const
{
    const QPoint origin = m_form->mapToGlobal(QPoint());
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), 1000, 500)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void TestRealWindow::windowManagerHints()
{
    QCOMPARE(xprop("WM_NAME"), "WM_NAME = \"" + m_form->windowTitle() + "\"");

    // flags, functions, decorations, input mode, status
    const QString motif = xprop("_MOTIF_WM_HINTS").section(u'=', 1);
    QList<uint> hints;
    for (const QString &field : motif.split(u',')) {
        bool ok = false;
        hints << field.trimmed().toUInt(&ok, 16);
        QVERIFY(ok);
    }
    QVERIFY(hints.size() >= 3);
    // Functions and decorations must both be listed: unlisted, a window
    // manager offers and draws whatever it likes. The user may move the
    // window and nothing else, not even resize it; around it go a title and
    // a border, with no menu and no buttons.
    enum : uint { functionsSet = 1, decorationsSet = 2 };
    enum : uint { funcMove = 4 };
    enum : uint { decorBorder = 2, decorTitle = 8 };
    QCOMPARE(hints[0] & (functionsSet | decorationsSet), functionsSet | decorationsSet);
    QCOMPARE(hints[1], uint(funcMove));
    QCOMPARE(hints[2], uint(decorBorder | decorTitle));

    const QString normal = xprop("WM_NORMAL_HINTS");
    QVERIFY2(normal.contains("minimum size: 1000 by 500"), qPrintable(normal));
    QVERIFY2(normal.contains("maximum size: 1000 by 500"), qPrintable(normal));
}

void TestRealWindow::centredAtItsClientSize()
{
    QProcess process;
    process.start("xwininfo", {"-id", QString::number(m_form->winId())});
    process.waitForFinished();
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const auto field = [&](const QString &name) {
        const QRegularExpression pattern(name + ":\\s+(-?\\d+)");
        return pattern.match(info).captured(1).toInt();
    };
    QCOMPARE(field("Width"), 1000);
    QCOMPARE(field("Height"), 500);

    // The window manager frames the client; the frame's title bar is the only
    // thing that may push the client off the screen's centre, and only down.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int left = field("Absolute upper-left X");
    const int top = field("Absolute upper-left Y");
    QVERIFY2(qAbs(left + 500 - screen.center().x()) <= 2, qPrintable(info));
    QVERIFY2(top + 250 - screen.center().y() >= -2 && top + 250 - screen.center().y() <= 40,
             qPrintable(info));
}

void TestRealWindow::emptyUntilTheFirstTickThenSlotTwo()
{
    QTRY_COMPARE(m_form->v2, 8); // start-up done
    QVERIFY(m_form->Picture1.picture().isNull());
    const QColor background = m_form->Picture1.palette().window().color();
    QTRY_COMPARE(screenPixels().pixelColor(500, 250), background);
    QCOMPARE(screenPixels().pixelColor(10, 490), background);

    m_form->Timer1.setInterval(500);
    const QImage slot2 = m_form->Image1(2).picture().toImage().convertToFormat(QImage::Format_RGB32);
    QTRY_COMPARE_WITH_TIMEOUT(screenPixels(), slot2, 5000);
}

QTEST_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
