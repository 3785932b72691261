#pragma once

#include <QByteArray>
#include <QList>

// A JPEG file cut into its marker segments, read straight from the bytes so
// that the test sees the layout as written, not as a decoder forgives it.
struct JpegSegment
{
    int marker = 0;     // second byte of the marker, e.g. 0xDB for DQT
    QByteArray payload; // the bytes after the length field
};

struct JpegStream
{
    bool startsWithSoi = false;
    QList<JpegSegment> segments; // from the one after SOI up to and including SOS
    QByteArray entropyData;      // after SOS, up to the first real marker
    QByteArray tail;             // from that marker to the end of the file
};

JpegStream readJpegStream(const QByteArray &bytes);

// The DHT payload (class and id byte, 16 code counts, symbols) of the typical
// Huffman tables of ITU-T T.81 Annex K.3: tableClass 0 for DC, 1 for AC;
// id 0 for luminance, 1 for chrominance.
QByteArray typicalHuffmanTable(int tableClass, int id);
