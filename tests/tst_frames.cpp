#include "tst_frames_jpeg.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

// Features of the picture the stereo and loop checks look at.
enum class Feature { CyanEnd, WhiteEnd, Centre };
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

int maxChannel(QRgb pixel)
{
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

int channelDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Shaded full-strength colours: a colour's own channels stay high relative
// to the others however dark the shading, until specular highlights wash
// them towards white.
bool isCyan(QRgb p)
{
    return qRed(p) < 80 && qGreen(p) > 100 && qBlue(p) > 100 && std::abs(qGreen(p) - qBlue(p)) < 40;
}

bool isWhite(QRgb p)
{
    const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
    return low > 110 && maxChannel(p) - low < 30;
}

bool isRed(QRgb p)
{
    return qRed(p) > 100 && qGreen(p) < 60 && qBlue(p) < 60;
}

bool isBlue(QRgb p)
{
    return qBlue(p) > 100 && qRed(p) < 60 && qGreen(p) < 60;
}

bool isYellow(QRgb p)
{
    return qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) < 60 && std::abs(qRed(p) - qGreen(p)) < 40;
}

// Where a feature stands in the left half (the right eye's view): the tip
// of the cyan shaft's free end (lowest-leftmost cyan), the tip of the white
// shaft (highest-rightmost white), or the middle of the yellow ball, which
// holds the most yellow in a square the ball's size.
QPoint locate(const QImage &picture, Feature feature)
{
    QPoint best(-1, -1);
    int bestScore = std::numeric_limits<int>::min();
    if (feature == Feature::Centre) {
        constexpr int reach = 15;
        for (int y = reach; y < picture.height() - reach; y += 2)
            for (int x = reach; x < 500 - reach; x += 2) {
                int score = 0;
                for (int dy = -reach; dy <= reach; dy += 3)
                    for (int dx = -reach; dx <= reach; dx += 3)
                        score += isYellow(picture.pixel(x + dx, y + dy));
                if (score > bestScore) {
                    bestScore = score;
                    best = QPoint(x, y);
                }
            }
        return best;
    }
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 500; ++x) {
            const QRgb p = picture.pixel(x, y);
            const bool cyanEnd = feature == Feature::CyanEnd && isCyan(p);
            const bool whiteEnd = feature == Feature::WhiteEnd && isWhite(p);
            const int score = feature == Feature::CyanEnd ? y - x : x - y;
            if ((cyanEnd || whiteEnd) && score > bestScore) {
                bestScore = score;
                best = QPoint(x, y);
            }
        }
    return best;
}

// Horizontal shift, in whole pixels, that best carries the patch around
// `at` in the left half onto the right half: x in the right half minus x in
// the left half.
int measureDisparity(const QImage &picture, QPoint at)
{
    constexpr int reach = 12;
    constexpr int search = 40;
    // Only shifts that keep the whole patch inside the right half.
    const int lowest = std::max(-search, reach - at.x());
    const int highest = std::min(search, 499 - reach - at.x());
    int best = 0;
    long bestCost = -1;
    for (int shift = lowest; shift <= highest; ++shift) {
        long cost = 0;
        for (int y = at.y() - reach; y <= at.y() + reach; ++y)
            for (int x = at.x() - reach; x <= at.x() + reach; ++x)
                cost += channelDistance(picture.pixel(x, y), picture.pixel(500 + x + shift, y));
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = shift;
        }
    }
    return best;
}

// Bounding box of the visibly lit pixels between columns from and to.
QRect litBounds(const QImage &picture, int from, int to)
{
    int left = to, right = from - 1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = from; x < to; ++x)
            if (maxChannel(picture.pixel(x, y)) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// One data row for each frame, named by format with its slot number.
void addSlotRows(int slotCount, const char *format)
{
    QTest::addColumn<int>("slot");
    for (int slot = 1; slot <= slotCount; ++slot)
        QTest::addRow(format, slot) << slot;
}

int brightestIn(const QImage &picture, const QRect &area)
{
    int brightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            brightest = std::max(brightest, maxChannel(picture.pixel(x, y)));
    return brightest;
}

int largestDifferenceIn(const QImage &a, const QImage &b, const QRect &area)
{
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// How much red and blue lies in each whole degree around `centre` in the
// left half; angles run clockwise on screen (y grows downwards). Red and
// blue parts all turn with the yokes, the shafts hold still, so the profile
// turns as the joint does.
std::array<double, 360> angularProfile(const QImage &picture, QPoint centre)
{
    std::array<double, 360> profile{};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 500; ++x) {
            const QRgb p = picture.pixel(x, y);
            const double dx = x - centre.x();
            const double dy = y - centre.y();
            const double radius = std::hypot(dx, dy);
            if ((isRed(p) || isBlue(p)) && radius > 60 && radius < 230) {
                const int degree = int(std::floor(std::atan2(dy, dx) * 180 / M_PI + 360)) % 360;
                profile[degree] += 1;
            }
        }
    return profile;
}

// Whole degrees, clockwise on screen, that best carry one angular profile
// onto the other; within +-59 degrees, as the joint repeats every 120.
int measureTurn(const std::array<double, 360> &from, const std::array<double, 360> &to)
{
    int best = 0;
    double bestMatch = -1;
    for (int turn = -59; turn <= 59; ++turn) {
        double match = 0;
        for (int degree = 0; degree < 360; ++degree)
            match += from[degree] * to[(degree + turn + 360) % 360];
        if (match > bestMatch) {
            bestMatch = match;
            best = turn;
        }
    }
    return best;
}

// Mean absolute difference per channel between two whole pictures.
double meanDifference(const QImage &a, const QImage &b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            total += channelDistance(a.pixel(x, y), b.pixel(x, y));
    return total / (double(a.width()) * a.height() * 3);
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
