#include "tst_frames_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int halfWidth = 500;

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

} // namespace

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
            for (int x = reach; x < halfWidth - reach; x += 2) {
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
        for (int x = 0; x < halfWidth; ++x) {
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

int measureDisparity(const QImage &picture, QPoint at)
{
    constexpr int reach = 12;
    constexpr int search = 40;
    // Only shifts that keep the whole patch inside the right half.
    const int lowest = std::max(-search, reach - at.x());
    const int highest = std::min(search, halfWidth - 1 - reach - at.x());
    int best = 0;
    long bestCost = -1;
    for (int shift = lowest; shift <= highest; ++shift) {
        long cost = 0;
        for (int y = at.y() - reach; y <= at.y() + reach; ++y)
            for (int x = at.x() - reach; x <= at.x() + reach; ++x)
                cost += channelDistance(picture.pixel(x, y), picture.pixel(halfWidth + x + shift, y));
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = shift;
        }
    }
    return best;
}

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
AngularProfile angularProfile(const QImage &picture, QPoint centre)
{
    AngularProfile profile{};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < halfWidth; ++x) {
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

// Searched within +-59 degrees, as the joint looks the same every 120.
int measureTurn(const AngularProfile &from, const AngularProfile &to)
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

double meanDifference(const QImage &a, const QImage &b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            total += channelDistance(a.pixel(x, y), b.pixel(x, y));
    return total / (double(a.width()) * a.height() * 3);
}
