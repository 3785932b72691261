#include "platform/imagearray.h"

#include <QImage>
#include <QImageReader>

#include <future>

namespace platform {

ImageHolder::ImageHolder(int index, QPixmap picture)
    : m_index(index)
    , m_picture(std::move(picture))
{
}

static QImage decode(const QString &resource)
{
    QImageReader reader(resource);
    QImage image = reader.read();
    if (image.isNull())
        qFatal("Cannot decode %s: %s", qUtf8Printable(resource),
               qUtf8Printable(reader.errorString()));
    return image;
}

ImageArray::ImageArray(const std::vector<Source> &sources)
{
    // Decoding dominates start-up, and the pictures do not depend on one
    // another, so they are all decoded at once on worker threads; the holders
    // are still created one by one, in order, on this thread.
    std::vector<std::future<QImage>> decoded;
    decoded.reserve(sources.size());
    for (const Source &source : sources)
        decoded.push_back(std::async(std::launch::async, decode, source.resource));

    m_holders.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        m_holders.emplace_back(sources[i].index, QPixmap::fromImage(decoded[i].get()));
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
