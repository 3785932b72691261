#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <future>
#include <memory>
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

    // The pictures of the sources being decoded on worker threads. Decoding
    // takes longer than anything else before the window opens, so it may
    // start first, even before the application object exists, and run while
    // the rest of start-up goes on.
    class Decoding
    {
    public:
        explicit Decoding(const std::vector<Source> &sources);
        Decoding(Decoding &&) noexcept;
        // Waits for the workers.
        ~Decoding();

    private:
        friend class ImageArray;
        struct Work;
        std::unique_ptr<Work> m_work;
        // Declared after m_work, so that they are waited for before it goes.
        std::vector<std::future<void>> m_workers;
    };

    // Creates one holder for each source, in the order given, each with its
    // picture decoded: what no worker has started yet is decoded on this
    // thread, and what is still being decoded is waited for. A picture that
    // cannot be decoded ends the program.
    explicit ImageArray(Decoding decoding);

    // The holder with this index; asking for an index that has no holder ends
    // the program.
    const ImageHolder &operator()(int index) const;

    // The holders in the order they were created.
    const std::vector<ImageHolder> &holders() const { return m_holders; }

private:
    std::vector<ImageHolder> m_holders;
};

} // namespace platform
