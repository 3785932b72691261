// Joins binary PPM (P6, 8-bit) pictures side by side and writes them as one
// baseline JFIF frame for the viewer.
//
//   frame-encode OUT.jpg LEFT.ppm [MORE.ppm ...]
//
// Every frame is encoded alike so that the viewer and its tests can rely on
// one layout: JFIF 1.01 at 100 dpi, 4:2:0 YCbCr, all-one quantisation
// tables (as close to lossless as baseline JPEG gets, which keeps the thin
// stereo edges sharp) and the standard Huffman tables, no restart markers.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int frameWidth = 1000;
constexpr int frameHeight = 500;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "frame-encode: %s\n", message.c_str());
    std::exit(1);
}

// Reads a PPM header token, skipping whitespace and '#' comments.
int readHeaderNumber(std::FILE *file, const std::string &path)
{
    int c = std::fgetc(file);
    while (c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::fgetc(file);
        c = std::fgetc(file);
    }
    int value = 0;
    bool any = false;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        any = true;
        c = std::fgetc(file);
    }
    if (!any)
        fail(path + ": malformed PPM header");
    return value;
}

Picture readPpm(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        fail(path + ": cannot open");
    if (std::fgetc(file) != 'P' || std::fgetc(file) != '6')
        fail(path + ": not a binary PPM (P6)");
    Picture picture;
    picture.width = readHeaderNumber(file, path);
    picture.height = readHeaderNumber(file, path);
    if (readHeaderNumber(file, path) != 255)
        fail(path + ": only 8-bit PPM is supported");
    // readHeaderNumber consumed the single whitespace byte after maxval.
    picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
    if (std::fread(picture.rgb.data(), 1, picture.rgb.size(), file) != picture.rgb.size())
        fail(path + ": truncated pixel data");
    std::fclose(file);
    return picture;
}

Picture joinSideBySide(const std::vector<Picture> &parts)
{
    Picture joined;
    joined.height = parts.front().height;
    for (const Picture &part : parts) {
        if (part.height != joined.height)
            fail("pictures to join differ in height");
        joined.width += part.width;
    }
    joined.rgb.reserve(std::size_t(joined.width) * joined.height * 3);
    for (int y = 0; y < joined.height; ++y)
        for (const Picture &part : parts) {
            const auto row = part.rgb.begin() + std::ptrdiff_t(y) * part.width * 3;
            joined.rgb.insert(joined.rgb.end(), row, row + part.width * 3);
        }
    return joined;
}

void writeFrame(const Picture &picture, const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        fail(path + ": cannot create");

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);

    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Y sampled 2x2, Cb and Cr 1x1, component ids 1, 2, 3; Y uses
    // quantisation and Huffman tables 0, the chroma tables 1.
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);

    static const unsigned int allOnes[DCTSIZE2] = {
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    };
    jpeg_add_quant_table(&cinfo, 0, allOnes, 100, TRUE);
    jpeg_add_quant_table(&cinfo, 1, allOnes, 100, TRUE);

    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = 1;
    cinfo.X_density = 100;
    cinfo.Y_density = 100;
    cinfo.write_Adobe_marker = FALSE;
    cinfo.dct_method = JDCT_ISLOW;
    // The standard tables, not per-picture ones, so every frame carries the
    // same four DHT segments.
    cinfo.optimize_coding = FALSE;
    cinfo.restart_interval = 0;
    cinfo.restart_in_rows = 0;

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto *row = const_cast<JSAMPLE *>(picture.rgb.data()
                                          + std::size_t(cinfo.next_scanline) * picture.width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(file) != 0)
        fail(path + ": write failed");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame-encode OUT.jpg LEFT.ppm [MORE.ppm ...]\n");
        return 2;
    }
    std::vector<Picture> parts;
    for (int i = 2; i < argc; ++i)
        parts.push_back(readPpm(argv[i]));
    const Picture frame = joinSideBySide(parts);
    if (frame.width != frameWidth || frame.height != frameHeight)
        fail("joined picture is " + std::to_string(frame.width) + " x " + std::to_string(frame.height)
             + ", a frame is " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight));
    writeFrame(frame, argv[1]);
    return 0;
}
