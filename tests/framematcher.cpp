#include "framematcher.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr QSize clientSize(1000, 500);
// Every fourth pixel of every fourth row is enough to tell frames apart, and
// keeps a comparison cheap enough to poll the screen without taking the
// processor from the program watched.
constexpr int stride = 4;
// A channel may drift this far before a pixel counts as different: the
// screen shows the decoded frame exactly, but a gentler rule keeps a
// lossy path through the X server from failing the match.
constexpr int channelTolerance = 24;

QImage normalised(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

FrameMatcher::FrameMatcher(const QString &frameDir, QColor background)
{
    QImage empty(clientSize, QImage::Format_RGB32);
    empty.fill(background);
    m_candidates[0] = empty;
    for (int slot = 1; slot <= 8; ++slot)
        m_candidates[slot] = normalised(QImage(QStringLiteral("%1/frame%2.jpg").arg(frameDir).arg(slot)));

    m_separation = std::numeric_limits<qsizetype>::max();
    for (std::size_t a = 0; a < m_candidates.size(); ++a) {
        for (std::size_t b = a + 1; b < m_candidates.size(); ++b)
            m_separation = std::min(m_separation, differingPixels(m_candidates[a], m_candidates[b]));
    }
}

qsizetype FrameMatcher::differingPixels(const QImage &a, const QImage &b) const
{
    if (a.size() != b.size())
        return std::numeric_limits<qsizetype>::max();
    qsizetype differing = 0;
    for (int y = 0; y < a.height(); y += stride) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); x += stride) {
            const QRgb pa = rowA[x];
            const QRgb pb = rowB[x];
            if (std::abs(qRed(pa) - qRed(pb)) > channelTolerance
                || std::abs(qGreen(pa) - qGreen(pb)) > channelTolerance
                || std::abs(qBlue(pa) - qBlue(pb)) > channelTolerance)
                ++differing;
        }
    }
    return differing;
}

int FrameMatcher::slotOf(const QImage &shot) const
{
    const QImage picture = normalised(shot);
    std::array<qsizetype, 9> distance{};
    for (std::size_t slot = 0; slot < m_candidates.size(); ++slot)
        distance[slot] = differingPixels(picture, m_candidates[slot]);
    const auto best = std::min_element(distance.begin(), distance.end());
    qsizetype secondBest = std::numeric_limits<qsizetype>::max();
    for (auto it = distance.begin(); it != distance.end(); ++it) {
        if (it != best)
            secondBest = std::min(secondBest, *it);
    }
    // The best match must be near-exact and every other candidate clearly
    // farther off, by most of the distance between the candidates themselves.
    if (*best > m_separation / 8 || secondBest - *best < m_separation / 2)
        return unclear;
    return int(best - distance.begin());
}
