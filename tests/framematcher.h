#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <array>

// Tells which of the eight frames a picture of the window's client area
// shows, by comparing it with the frames decoded from their files.
class FrameMatcher
{
public:
    static constexpr int background = 0; // the empty picture area
    static constexpr int unclear = -1;   // half painted, torn, or not the window

    // frameDir holds frame1.jpg to frame8.jpg; background is the colour of
    // the picture area while it shows no frame.
    FrameMatcher(const QString &frameDir, QColor background);

    // 1 to 8 for a frame, background, or unclear.
    int slotOf(const QImage &shot) const;

    // The fewest sampled pixels in which any two candidates differ: the
    // frames can only be told apart if this is well above zero.
    qsizetype separation() const { return m_separation; }

private:
    qsizetype differingPixels(const QImage &a, const QImage &b) const;

    std::array<QImage, 9> m_candidates; // background, then the frames 1 to 8
    qsizetype m_separation = 0;
};
