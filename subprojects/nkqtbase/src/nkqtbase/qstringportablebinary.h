#pragma once
// QString in cereal's portable binary form: the number of UTF-8 bytes as the
// archive's 64-bit size, then the bytes, no terminator; an empty or null
// string is the size 0 alone ("ü" is 02 00 00 00 00 00 00 00 C3 BC).

#include "nkqtbase/portablebinarybufferinputarchive.h"

#include <QByteArray>
#include <QString>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

namespace nkqtbase {

template <class Archive>
void saveQString(Archive& ar, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(utf8.size())));
    if (!utf8.isEmpty()) {
        ar(cereal::binary_data(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
}

template <class Archive>
void loadQString(Archive& ar, QString& text)
{
    cereal::size_type size = 0;
    ar(cereal::make_size_tag(size));
    if constexpr (requires { ar.loadBytes(std::size_t{}); }) {
        // The bytes are at hand: a length beyond them fails before anything
        // is allocated.
        if (size > ar.bytesLeft()) {
            throw cereal::Exception("Failed to read " + std::to_string(size) + " bytes from input stream! Read "
                                    + std::to_string(ar.bytesLeft()));
        }
        if (size > static_cast<cereal::size_type>(std::numeric_limits<int>::max())) {
            throw cereal::Exception("Text of " + std::to_string(size) + " bytes is too long");
        }
        const auto bytes = ar.loadBytes(static_cast<std::size_t>(size));
        text = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    } else {
        if (size > static_cast<cereal::size_type>(std::numeric_limits<int>::max())) {
            throw cereal::Exception("Text of " + std::to_string(size) + " bytes is too long");
        }
        // A stream does not tell what is left: grow the buffer only with bytes
        // actually read, so a false length fails on reading, not on allocating.
        constexpr int chunk = 1 << 20;
        QByteArray utf8;
        int done = 0;
        const int total = static_cast<int>(size);
        while (done < total) {
            const int step = std::min(chunk, total - done);
            utf8.resize(done + step);
            ar(cereal::binary_data(utf8.data() + done, static_cast<std::size_t>(step)));
            done += step;
        }
        text = QString::fromUtf8(utf8);
    }
}

} // namespace nkqtbase

namespace cereal {

inline void CEREAL_SAVE_FUNCTION_NAME(PortableBinaryOutputArchive& ar, const QString& text)
{
    nkqtbase::saveQString(ar, text);
}

inline void CEREAL_LOAD_FUNCTION_NAME(PortableBinaryInputArchive& ar, QString& text)
{
    nkqtbase::loadQString(ar, text);
}

inline void CEREAL_LOAD_FUNCTION_NAME(nkqtbase::PortableBinaryBufferInputArchive& ar, QString& text)
{
    nkqtbase::loadQString(ar, text);
}

} // namespace cereal
