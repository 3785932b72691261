#include "platform/imagearray.h"

#include "platform/jpeg.h"

#include <QResource>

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

ImageArray::Decoding::Decoding(const std::vector<Source> &sources)
    : m_sources(sources)
{
    // The pictures do not depend on one another, so they are all decoded at once.
    m_pictures.reserve(sources.size());
    for (const Source &source : sources)
        m_pictures.push_back(std::async(std::launch::async, decode, source.resource));
}

ImageArray::ImageArray(Decoding decoding)
{
    // The holders are created one by one, in order, on this thread, each as
    // soon as its picture is ready.
    m_holders.reserve(decoding.m_sources.size());
    for (std::size_t i = 0; i < decoding.m_sources.size(); ++i)
        m_holders.emplace_back(decoding.m_sources[i].index,
                               QPixmap::fromImage(decoding.m_pictures[i].get()));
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
