/*
 * Checks platform::decodeJpeg against Qt's own reader. Rows come from the frames bundled as
 * resources and from pictures encoded on the spot, in colour and grey, baseline and progressive.
 * Each must decode with no error text, as Format_RGB32, to exactly what QImage::fromData gives
 * once converted to that format. A second table holds data that is no whole JPEG, and each of
 * those must give a null image and a non-empty error.
 */
#include "platform/jpeg.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTest>

// The program's own JPEG decoder gives exactly the pixels Qt's reader gives,
// in the format the picture area shows, and refuses what it cannot decode.
class TestJpeg : public QObject
{
    Q_OBJECT

private slots:
    void decodesAsQtDoes_data();
    void decodesAsQtDoes();
    void refusesWhatIsNoJpeg_data();
    void refusesWhatIsNoJpeg();
};

// Encodes image in memory with Qt's writer for format; progressive asks for a progressive JPEG
// scan.
static QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return data;
}

// Neighbouring pixels differ in every channel, so that a channel out of
// order or a row out of place shows.
static QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, (3 * y) % 256, (x ^ y) % 256));
    }
    return image;
}

// A missing resource gives an empty array, which decodesAsQtDoes rejects before decoding instead
// of comparing two null images.
static QByteArray builtIn(int frame)
{
    QFile file(QStringLiteral(":/frames/frame%1.jpg").arg(frame));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestJpeg::decodesAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("jpeg");

    for (int frame = 1; frame <= 8; ++frame)
        QTest::addRow("built-in frame %d", frame) << builtIn(frame);
    // 333 by 217 is a multiple of neither 8 nor 16, so the last row and column of blocks are only
    // partly covered.
    const QImage colour = pattern({333, 217});
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("colour, a size that fills no block") << encoded(colour, "jpg");
    QTest::newRow("colour, progressive") << encoded(colour, "jpg", true);
    QTest::newRow("grey: one channel spread to three") << encoded(grey, "jpg");
    QTest::newRow("grey, progressive") << encoded(grey, "jpg", true);
    QTest::newRow("a single pixel") << encoded(pattern({1, 1}), "jpg");
}

void TestJpeg::decodesAsQtDoes()
{
    QFETCH(QByteArray, jpeg);
    QVERIFY(!jpeg.isEmpty());
    QString error;
    const QImage decoded = platform::decodeJpeg(jpeg, &error);
    QCOMPARE(error, QString());
    QCOMPARE(decoded.format(), QImage::Format_RGB32);
    QCOMPARE(decoded, QImage::fromData(jpeg, "JPG").convertToFormat(QImage::Format_RGB32));
}

void TestJpeg::refusesWhatIsNoJpeg_data()
{
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("text") << QByteArray("not a picture");
    QTest::newRow("a PNG") << encoded(pattern({16, 16}), "png");
    // Takes a real frame's first 100 bytes, so the data begins as a JPEG and ends too soon.
    QTest::newRow("a JPEG cut off inside its header") << builtIn(1).left(100);
}

void TestJpeg::refusesWhatIsNoJpeg()
{
    QFETCH(QByteArray, data);
    QString error;
    QVERIFY(platform::decodeJpeg(data, &error).isNull());
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestJpeg)
#include "tst_jpeg.moc"
