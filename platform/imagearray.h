#pragma once

#include <QPixmap>
#include <QString>

#include <vector>

namespace platform {

// A hidden holder of one decoded picture. It is never shown and takes no input.
class ImageHolder
{
public:
    ImageHolder(int index, QPixmap picture);

    int index() const { return m_index; }
    const QPixmap &picture() const { return m_picture; }

private:
    int m_index;
    QPixmap m_picture;
};

// Image holders that form one array, each found by its index.
class ImageArray
{
public:
    struct Source
    {
        int index;
        QString resource; // a built-in JPEG
    };

    // Creates one holder for each source, in the order given, each with its
    // picture decoded. A picture that cannot be decoded ends the program.
    explicit ImageArray(const std::vector<Source> &sources);

    // The holder with this index; asking for an index that has no holder ends
    // the program.
    const ImageHolder &operator()(int index) const;

    // The holders in the order they were created.
    const std::vector<ImageHolder> &holders() const { return m_holders; }

private:
    std::vector<ImageHolder> m_holders;
};

} // namespace platform
