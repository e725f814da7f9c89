#include <kelo/base/documentgraph/projectfilebytes.h>
#include <nkcore/deadline.h>

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <array>

namespace kelo {

namespace io = boost::iostreams;

void writeDocumentFileMagic(std::ostream& out)
{
    out.write(documentFileMagic.data(), static_cast<std::streamsize>(documentFileMagic.size()));
}

bool hasDocumentFileMagic(std::istream& in)
{
    std::array<char, documentFileMagic.size()> bytes {};
    try {
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
            return false;
        }
        if (std::string_view(bytes.data(), bytes.size()) == documentFileMagic) {
            return true;
        }
    } catch (...) {
    }
    in.clear();
    in.seekg(0);
    return false;
}

std::string detail::gzipArchive(std::string_view archive)
{
    std::string result;
    {
        io::filtering_ostream out;
        out.push(io::gzip_compressor());
        out.push(io::back_inserter(result));
        out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
        out.reset();
    }
    return result;
}

std::optional<std::string> detail::gunzipArchive(std::string_view member, std::uint64_t maxSize)
{
    try {
        io::gzip_decompressor decompressor;
        io::filtering_istream in;
        in.push(decompressor);
        in.push(io::array_source(member.data(), member.size()));
        std::string result;
        std::array<char, 1 << 16> buffer;
        while (in) {
            nkcore::checkDeadline();
            in.read(buffer.data(), buffer.size());
            const auto n = static_cast<std::size_t>(in.gcount());
            if (result.size() + n > maxSize) {
                return std::nullopt;
            }
            result.append(buffer.data(), n);
        }
        if (!in.eof()) {
            return std::nullopt;
        }
        // The decompressor checks the CRC but not the length that ends the
        // member; a damaged length is as much a damaged file.
        if (member.size() < 4) {
            return std::nullopt;
        }
        std::uint32_t storedSize = 0;
        for (int i = 0; i < 4; ++i) {
            storedSize |= std::uint32_t { static_cast<unsigned char>(member[member.size() - 4 + i]) } << (8 * i);
        }
        if (storedSize != static_cast<std::uint32_t>(result.size())) {
            return std::nullopt;
        }
        return result;
    } catch (const nkcore::DeadlineExceeded&) {
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kelo
