#include "platform/imagearray.h"

#include "platform/jpeg.h"

#include <QResource>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace platform {

ImageHolder::ImageHolder(int index, QPixmap picture)
    : m_index(index)
    , m_picture(std::move(picture))
{
}

// Runs on a worker thread, possibly before the application object exists,
// so it uses nothing of Qt's that needs one: no image plugins, no objects.
static QImage decode(const QString &resource)
{
    const QResource file(resource);
    QString error = QStringLiteral("no such resource");
    QImage image = file.isValid() ? decodeJpeg(file.uncompressedData(), &error) : QImage();
    if (image.isNull())
        qFatal("Cannot decode %s: %s", qUtf8Printable(resource), qUtf8Printable(error));
    return image;
}

// The sources, handed out one at a time in order to whichever thread is
// free, and the pictures as they are decoded.
struct ImageArray::Decoding::Work
{
    explicit Work(const std::vector<Source> &sources)
        : sources(sources)
        , promises(sources.size())
    {
        for (std::promise<QImage> &promise : promises)
            pictures.push_back(promise.get_future());
    }

    // Decodes the next source that no thread has taken yet; false once none
    // is left.
    bool decodeNext()
    {
        const std::size_t i = next++;
        if (i >= sources.size())
            return false;
        promises[i].set_value(decode(sources[i].resource));
        return true;
    }

    const std::vector<Source> sources;
    std::atomic<std::size_t> next = 0;
    std::vector<std::promise<QImage>> promises;
    std::vector<std::future<QImage>> pictures;
};

ImageArray::Decoding::Decoding(const std::vector<Source> &sources)
    : m_work(std::make_unique<Work>(sources))
{
    // Decoding on every processor held Qt's own start-up back by more than
    // it gained: that needs a processor of its own, and so do the X server
    // and the window manager it talks to. Half of them are left free; what
    // the workers have not started by the time the pictures are needed, the
    // thread that needs them decodes itself.
    const int workers = std::min(std::max(QThread::idealThreadCount() / 2, 1), int(sources.size()));
    for (int i = 0; i < workers; ++i)
        m_workers.push_back(std::async(std::launch::async, [work = m_work.get()] {
            while (work->decodeNext()) {
            }
        }));
}

ImageArray::Decoding::Decoding(Decoding &&) noexcept = default;
ImageArray::Decoding::~Decoding() = default;

ImageArray::ImageArray(Decoding decoding)
{
    Decoding::Work &work = *decoding.m_work;
    // Rather than wait for a worker to get to it.
    while (work.decodeNext()) {
    }
    // The holders are created one by one, in order, on this thread, each as
    // soon as its picture is ready.
    m_holders.reserve(work.sources.size());
    for (std::size_t i = 0; i < work.sources.size(); ++i)
        m_holders.emplace_back(work.sources[i].index, QPixmap::fromImage(work.pictures[i].get()));
}

const ImageHolder &ImageArray::operator()(int index) const
{
    for (const ImageHolder &holder : m_holders) {
        if (holder.index() == index)
            return holder;
    }
    qFatal("No image holder with index %d", index);
}

} // namespace platform
