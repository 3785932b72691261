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
    // Left, right, top and bottom widths of the frame, once framed.
    QTRY_VERIFY(xprop("_NET_FRAME_EXTENTS").contains(u'='));
    QList<int> widths;
    for (const QString &width : xprop("_NET_FRAME_EXTENTS").section(u'=', 1).split(u','))
        widths << width.trimmed().toInt();
    QCOMPARE(widths.size(), 4);

    const auto info = [this] {
        QProcess process;
        process.start("xwininfo", {"-id", QString::number(m_form->winId())});
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const auto field = [](const QString &info, const QString &name) {
        const QRegularExpression pattern(name + ":\\s+(-?\\d+)");
        return pattern.match(info).captured(1).toInt();
    };
    const auto frame = [&] {
        const QString client = info();
        return QRect(field(client, "Absolute upper-left X"), field(client, "Absolute upper-left Y"),
                     field(client, "Width"), field(client, "Height"))
            .adjusted(-widths[0], -widths[2], widths[1], widths[3]);
    };
    QCOMPARE(field(info(), "Width"), 1000);
    QCOMPARE(field(info(), "Height"), 500);

    // The frame, title bar and all, is centred on the screen's free area:
    // twice its distance off centre is the difference between the margins
    // on either side, at most 2 pixels.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const auto offCentreTwice = [&] {
        const QRect f = frame();
        return QPoint(2 * f.x() + f.width() - 2 * free.x() - free.width(),
                      2 * f.y() + f.height() - 2 * free.y() - free.height());
    };
    QTRY_VERIFY2(qAbs(offCentreTwice().x()) <= 2 && qAbs(offCentreTwice().y()) <= 2,
                 qPrintable(info()));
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
