#include "tst_frames_jpeg.h"
#include "tst_frames_pictures.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdlib>

Q_DECLARE_METATYPE(Feature)

// The eight built-in frames as the program embeds them: how each is encoded,
// byte by byte, and what its picture shows: a stereo pair of the joint on
// black, shafts that hold still, and a loop with no seam.
class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void segmentSequence_data();
    void segmentSequence();
    void headerSegment_data();
    void headerSegment();
    void picture_data();
    void picture();
    void envelope_data();
    void envelope();
    void disparity_data();
    void disparity();
    void freeEnd_data();
    void freeEnd();
    void loopStep_data();
    void loopStep();

private:
    static constexpr int slotCount = 8;
    static constexpr int frameWidth = 1000;
    static constexpr int frameHeight = 500;
    static constexpr int halfWidth = frameWidth / 2;

    // The file bytes and the decoded picture of each slot, index 0 for slot 1.
    std::array<QByteArray, slotCount> m_bytes;
    std::array<QImage, slotCount> m_pictures;
    // Median size of the eight steps between neighbouring slots, 8 -> 1 included.
    double m_medianStep = 0;
};

namespace {

// One data row for each frame, named by format with its slot number.
void addSlotRows(int slotCount, const char *format)
{
    QTest::addColumn<int>("slot");
    for (int slot = 1; slot <= slotCount; ++slot)
        QTest::addRow(format, slot) << slot;
}

} // namespace

void TestFrames::initTestCase()
{
    for (int slot = 1; slot <= slotCount; ++slot) {
        QFile file(QStringLiteral(":/frames/frame%1.jpg").arg(slot));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        m_bytes[slot - 1] = file.readAll();
        m_pictures[slot - 1] = QImage::fromData(m_bytes[slot - 1], "JPEG").convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!m_pictures[slot - 1].isNull(), qPrintable(file.fileName()));
    }
    std::array<double, slotCount> steps{};
    for (int slot = 1; slot <= slotCount; ++slot)
        steps[slot - 1] = meanDifference(m_pictures[slot - 1], m_pictures[slot % slotCount]);
    std::sort(steps.begin(), steps.end());
    m_medianStep = (steps[slotCount / 2 - 1] + steps[slotCount / 2]) / 2;
}

void TestFrames::segmentSequence_data()
{
    addSlotRows(slotCount, "frame %d: SOI APP0 DQT DQT SOF0 DHT*4 SOS data EOI, nothing after");
}

void TestFrames::segmentSequence()
{
    QFETCH(int, slot);

    const JpegStream stream = readJpegStream(m_bytes[slot - 1]);
    QVERIFY(stream.startsWithSoi);
    QList<int> markers;
    for (const JpegSegment &segment : stream.segments)
        markers.append(segment.marker);
    const QList<int> expected{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA};
    QCOMPARE(markers, expected);
    QVERIFY(stream.entropyData.size() > 1000);
    // A restart marker inside the scan, or anything after EOI, lands here.
    QCOMPARE(stream.tail, QByteArray("\xFF\xD9"));
}

void TestFrames::headerSegment_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("marker");
    QTest::addColumn<QByteArray>("payload");

    const QByteArray ones(64, 1);
    const struct
    {
        const char *name;
        int marker;
        QByteArray payload;
    } segments[] = {
        {"APP0 JFIF 1.01, 100 x 100 dpi, no thumbnail", 0xE0,
         QByteArray("JFIF\0\x01\x01\x01\x00\x64\x00\x64\x00\x00", 14)},
        {"DQT table 0, 8-bit, all ones", 0xDB, '\x00' + ones},
        {"DQT table 1, 8-bit, all ones", 0xDB, '\x01' + ones},
        {"SOF0 8-bit 1000 x 500, Y 2x2 q0, Cb Cr 1x1 q1", 0xC0,
         QByteArray("\x08\x01\xF4\x03\xE8\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 15)},
        {"DHT DC 0, Annex K luminance", 0xC4, typicalHuffmanTable(0, 0)},
        {"DHT AC 0, Annex K luminance", 0xC4, typicalHuffmanTable(1, 0)},
        {"DHT DC 1, Annex K chrominance", 0xC4, typicalHuffmanTable(0, 1)},
        {"DHT AC 1, Annex K chrominance", 0xC4, typicalHuffmanTable(1, 1)},
        {"SOS Y DC0/AC0, Cb Cr DC1/AC1, Ss 0 Se 63 Ah Al 0", 0xDA,
         QByteArray("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10)},
    };
    for (int slot = 1; slot <= slotCount; ++slot)
        for (int index = 0; index < int(std::size(segments)); ++index)
            QTest::addRow("frame %d: %s", slot, segments[index].name)
                << slot << index << segments[index].marker << segments[index].payload;
}

void TestFrames::headerSegment()
{
    QFETCH(int, slot);
    QFETCH(int, index);
    QFETCH(int, marker);
    QFETCH(QByteArray, payload);

    const JpegStream stream = readJpegStream(m_bytes[slot - 1]);
    QVERIFY(index < stream.segments.size());
    QCOMPARE(stream.segments[index].marker, marker);
    QCOMPARE(stream.segments[index].payload.toHex(' '), payload.toHex(' '));
}

void TestFrames::picture_data()
{
    addSlotRows(slotCount, "frame %d");
}

void TestFrames::picture()
{
    QFETCH(int, slot);

    const QImage &picture = m_pictures[slot - 1];
    QCOMPARE(picture.size(), QSize(frameWidth, frameHeight));

    // Black all round each half and where the halves meet: nothing frames
    // or separates them.
    const QRect blackBands[] = {
        {0, 0, frameWidth, 20},
        {0, frameHeight - 20, frameWidth, 20},
        {0, 0, 20, frameHeight},
        {frameWidth - 20, 0, 20, frameHeight},
        {halfWidth - 20, 0, 40, frameHeight},
    };
    for (const QRect &band : blackBands)
        QVERIFY2(brightestIn(picture, band) <= 2, qPrintable(QStringLiteral("band at %1,%2 %3x%4 is %5")
                                                                 .arg(band.x()).arg(band.y())
                                                                 .arg(band.width()).arg(band.height())
                                                                 .arg(brightestIn(picture, band))));

    // Both eyes see the assembly at the same rows: the pair has no vertical
    // disparity.
    const QRect left = litBounds(picture, 0, halfWidth);
    const QRect right = litBounds(picture, halfWidth, frameWidth);
    QVERIFY2(std::abs(left.top() - right.top()) <= 1 && std::abs(left.bottom() - right.bottom()) <= 1,
             qPrintable(QStringLiteral("rows %1-%2 against %3-%4")
                            .arg(left.top()).arg(left.bottom()).arg(right.top()).arg(right.bottom())));
}

// Over the whole loop, in each half, the joint fills about 400 x 400 pixels
// in the middle across, its top about 33 pixels down: it neither crowds an
// edge nor shrinks to a corner.
void TestFrames::envelope_data()
{
    QTest::addColumn<int>("from");
    QTest::newRow("left half, the right eye's view") << 0;
    QTest::newRow("right half, the left eye's view") << halfWidth;
}

void TestFrames::envelope()
{
    QFETCH(int, from);

    QRect envelope;
    for (const QImage &picture : m_pictures)
        envelope |= litBounds(picture, from, from + halfWidth).translated(-from, 0);
    const int top = envelope.top(), bottom = envelope.bottom(), left = envelope.left(), right = envelope.right();
    const QString extent = QStringLiteral("columns %1-%2, rows %3-%4").arg(left).arg(right).arg(top).arg(bottom);
    QVERIFY2(std::abs(top - 33) <= 6, qPrintable(extent));
    QVERIFY2(std::abs(bottom - top + 1 - 400) <= 30, qPrintable(extent));
    QVERIFY2(std::abs(right - left + 1 - 400) <= 30, qPrintable(extent));
    QVERIFY2(std::abs(left - (halfWidth - 1 - right)) <= 30, qPrintable(extent));
}

void TestFrames::disparity_data()
{
    QTest::addColumn<Feature>("feature");
    QTest::addColumn<int>("expected");

    QTest::newRow("cyan end face, the nearest part, stands out of the screen") << Feature::CyanEnd << 3;
    QTest::newRow("joint centre lies just behind the screen") << Feature::Centre << -1;
    QTest::newRow("white shaft's end, the farthest part, lies deep behind") << Feature::WhiteEnd << -26;
}

void TestFrames::disparity()
{
    QFETCH(Feature, feature);
    QFETCH(int, expected);

    const QImage &picture = m_pictures[0];
    const QPoint at = locate(picture, feature);
    const int measured = measureDisparity(picture, at);
    QVERIFY2(std::abs(measured - expected) <= 1,
             qPrintable(QStringLiteral("%1 px at %2,%3").arg(measured).arg(at.x()).arg(at.y())));
}

void TestFrames::freeEnd_data()
{
    QTest::addColumn<Feature>("feature");

    QTest::newRow("cyan shaft's free end") << Feature::CyanEnd;
    QTest::newRow("white shaft's free end") << Feature::WhiteEnd;
}

// The shafts stand still on screen: around their free ends, in both halves,
// every frame shows the same pixels as slot 1, but for JPEG rounding.
void TestFrames::freeEnd()
{
    QFETCH(Feature, feature);

    const QImage &first = m_pictures[0];
    const QPoint at = locate(first, feature);
    const int shift = measureDisparity(first, at);
    const QRect around(at - QPoint(16, 16), QSize(33, 33));
    const QRect areas[] = {around, around.translated(halfWidth + shift, 0)};
    for (int slot = 2; slot <= slotCount; ++slot)
        for (const QRect &area : areas) {
            const int largest = largestDifferenceIn(first, m_pictures[slot - 1], area);
            QVERIFY2(largest <= 6, qPrintable(QStringLiteral("slot %1 differs by %2 at %3,%4")
                                                  .arg(slot).arg(largest).arg(area.x()).arg(area.y())));
        }
}

void TestFrames::loopStep_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("likeOneStep");

    for (int slot = 1; slot < slotCount; ++slot)
        QTest::addRow("slot %d to %d is one step", slot, slot + 1) << slot << slot + 1 << true;
    QTest::newRow("slot 8 back to 1 is one more step: no seam") << 8 << 1 << true;
    QTest::newRow("slot 1 to 3 skips one: a seam of two steps stands out") << 1 << 3 << false;
    QTest::newRow("slot 1 to 1 repeats: a stalled step stands out") << 1 << 1 << false;
    QTest::newRow("slot 2 to 1 turns back: a reversed order stands out") << 2 << 1 << false;
}

// One step turns the joint 15 degrees clockwise as the viewer sees it, and
// changes the picture about as much as every other step. The turn seen on
// screen varies a little with the shafts' slant; a quarter of a step either
// way covers that and still tells one step from none or two.
void TestFrames::loopStep()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, likeOneStep);

    const QPoint centre = locate(m_pictures[0], Feature::Centre);
    const int turn = measureTurn(angularProfile(m_pictures[from - 1], centre),
                                 angularProfile(m_pictures[to - 1], centre));
    QVERIFY2((std::abs(turn - 15) <= 3.75) == likeOneStep, qPrintable(QStringLiteral("turned %1 degrees").arg(turn)));

    if (likeOneStep) {
        const double ratio = meanDifference(m_pictures[from - 1], m_pictures[to - 1]) / m_medianStep;
        QVERIFY2(std::abs(ratio - 1) <= 0.25, qPrintable(QStringLiteral("changed %1 times the median step").arg(ratio)));
    }
}

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
