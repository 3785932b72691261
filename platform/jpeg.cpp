#include "platform/jpeg.h"

#include <QSysInfo>
#include <QtGlobal>

#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

// Qt's own JPEG reader decodes to 24-bit rows and converts every row to
// 32 bits afterwards, and it is found through the plugin loader, which may
// not run before the application object exists. libjpeg-turbo writes the
// 32-bit pixels itself.

namespace platform {

namespace {

struct ErrorManager
{
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is one to this
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's way out of a failed decode is not to return; this jumps back
// into decodeInto().
[[noreturn]] void leave(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Holds nothing with a destructor of its own, since a failure jumps out of
// the middle of it.
bool decodeInto(jpeg_decompress_struct *info, ErrorManager *errors, QByteArrayView data,
                QImage *image)
{
    if (setjmp(errors->escape))
        return false;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char *>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(info, TRUE);
    // Format_RGB32 is 0xffRRGGBB in the machine's byte order; with an alpha
    // channel libjpeg-turbo fills the top byte with 0xff, as it must be.
    info->out_color_space =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(info);
    *image = QImage(static_cast<int>(info->output_width), static_cast<int>(info->output_height),
                    QImage::Format_RGB32);
    if (image->isNull()) {
        std::snprintf(errors->message, sizeof errors->message, "out of memory");
        return false;
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

// A warning, such as about data that ends early, goes where Qt's go; what
// could still be decoded is kept.
void warn(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    qWarning("%s", message);
}

} // namespace

QImage decodeJpeg(QByteArrayView data, QString *error)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    errors.manager.output_message = warn;
    jpeg_create_decompress(&info);
    QImage image;
    const bool decoded = decodeInto(&info, &errors, data, &image);
    jpeg_destroy_decompress(&info);
    if (decoded)
        return image;
    if (error)
        *error = QString::fromLocal8Bit(errors.message);
    return QImage();
}

} // namespace platform
