#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace platform {

// Decodes a JPEG held in memory, colour or grey, straight into
// QImage::Format_RGB32. Needs no application object and no image plugin, so
// it runs on any thread at any time. A null image, and the reason in
// *error, if the data cannot be decoded.
QImage decodeJpeg(QByteArrayView data, QString *error);

} // namespace platform
