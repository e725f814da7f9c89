#pragma once
// Image data built in the tests: PNG files that only declare their size,
// and gzip-compressed bytes.

#include <QByteArray>

#include <zlib.h>

#include <cstdint>
#include <functional>

namespace nkcommonqt::testing {

enum class PngColour : char { grey = 0, rgba = 6 };

// A PNG file that declares its size and holds no pixels: the signature, the
// header chunk of 8-bit samples, a data chunk that its decoder fails on
// (and says so) and the end chunk.
inline QByteArray pngHeader(std::uint32_t width, std::uint32_t height, PngColour colour = PngColour::rgba)
{
    const auto big = [](std::uint32_t value) {
        QByteArray bytes(4, '\0');
        for (int k = 0; k < 4; ++k) {
            bytes[k] = static_cast<char>((value >> (24 - 8 * k)) & 0xff);
        }
        return bytes;
    };
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size()));
        return big(static_cast<std::uint32_t>(data.size())) + typed + big(static_cast<std::uint32_t>(crc));
    };
    const QByteArray header
        = big(width) + big(height) + QByteArray(1, 8) + QByteArray(1, static_cast<char>(colour)) + QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(16, '\0'))
        + chunk("IEND", QByteArray());
}

// The gzip member of the bytes that the function gives piece after piece
// (an empty piece ends them).
inline QByteArray gzipped(const std::function<QByteArray()>& pieces)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    for (bool last = false; !last;) {
        QByteArray piece = pieces();
        last = piece.isEmpty();
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.constData(), buffer.size() - static_cast<int>(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

inline QByteArray gzipped(const QByteArray& bytes)
{
    bool given = false;
    return gzipped([&] {
        const bool first = !given;
        given = true;
        return first ? bytes : QByteArray();
    });
}

} // namespace nkcommonqt::testing
