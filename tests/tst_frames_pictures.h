#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>

// Measurements on a decoded frame: a 1000 x 500 stereo pair whose left half
// is the right eye's view. Positions are in frame pixels.

// Features of the joint that the stereo and loop checks look at.
enum class Feature { CyanEnd, WhiteEnd, Centre };

// Where a feature stands in the left half.
QPoint locate(const QImage &picture, Feature feature);

// Horizontal shift, in whole pixels, that best carries the patch around `at`
// in the left half onto the right half: x in the right half minus x in the
// left half.
int measureDisparity(const QImage &picture, QPoint at);

// Bounding box of the visibly lit pixels between columns from and to.
QRect litBounds(const QImage &picture, int from, int to);

// Largest channel value inside area.
int brightestIn(const QImage &picture, const QRect &area);

// Largest channel difference between two pictures inside area.
int largestDifferenceIn(const QImage &a, const QImage &b, const QRect &area);

// Mean absolute difference per channel between two whole pictures.
double meanDifference(const QImage &a, const QImage &b);

// How much of the turning parts lies in each whole degree around a centre.
using AngularProfile = std::array<double, 360>;
AngularProfile angularProfile(const QImage &picture, QPoint centre);

// Whole degrees, clockwise on screen, that best carry one profile onto the
// other.
int measureTurn(const AngularProfile &from, const AngularProfile &to);
