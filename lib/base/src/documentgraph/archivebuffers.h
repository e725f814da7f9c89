#pragma once
// Stream buffers for the archive of a project file. The archive hands every
// value to its buffer through one virtual call; these answer it with one
// bounds check and one copy, where the string streams' general loops did more.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ios>
#include <streambuf>
#include <string_view>

namespace kelo::detail {

// Most values are of one, four or eight bytes: copies of a size known while
// compiling are a move or two, where a call of memcpy costs more.
inline void copyBytes(char* to, const char* from, std::size_t n)
{
    switch (n) {
    case 1:
        *to = *from;
        break;
    case 4:
        std::memcpy(to, from, 4);
        break;
    case 8:
        std::memcpy(to, from, 8);
        break;
    default:
        std::memcpy(to, from, n);
        break;
    }
}

// Reads bytes held elsewhere, without copying them; they must outlive the
// source. Positions can be told and set, so that readers can compare counts
// with the bytes left.
class ArchiveSource : public std::streambuf {
public:
    explicit ArchiveSource(std::string_view bytes)
    {
        // The get area is only read from.
        auto* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

protected:
    std::streamsize xsgetn(char* data, std::streamsize count) override
    {
        if (count <= 0) {
            return 0;
        }
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(count), available());
        copyBytes(data, gptr(), n);
        setg(eback(), gptr() + n, egptr());
        return static_cast<std::streamsize>(n);
    }

    std::streamsize showmanyc() override { return available() == 0 ? -1 : static_cast<std::streamsize>(available()); }

    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in)) {
            return pos_type(off_type(-1));
        }
        const auto size = static_cast<off_type>(egptr() - eback());
        off_type base = 0;
        if (direction == std::ios_base::cur) {
            base = static_cast<off_type>(gptr() - eback());
        } else if (direction == std::ios_base::end) {
            base = size;
        }
        const off_type at = base + offset;
        if (at < 0 || at > size) {
            return pos_type(off_type(-1));
        }
        setg(eback(), eback() + at, egptr());
        return pos_type(at);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    std::size_t available() const { return static_cast<std::size_t>(egptr() - gptr()); }
};

} // namespace kelo::detail
