/*
 * Converts text in one of fourteen Windows code pages to UTF-8 by table lookup. toUtf8 picks the
 * page's function by number; that function hands its tables to singleByte, or to doubleByte for
 * the four pages with byte pairs, and both append the code units they find through appendUtf8.
 * Bytes without a meaning in the page are left out of the result and raise no error, so the output
 * can hold fewer characters than the input, while an unlisted page number throws.
 */
#include "codepagetables.h"

#include <nkgeo/d2/dxf/codepageconvert.h>

#include <array>
#include <cstdint>

namespace nkgeo::d2::dxf::codepage_convert {

namespace {

using tables::undefined;

// Every unit of the tables is a BMP code point outside the surrogates: one to three bytes.
void appendUtf8(std::string& out, std::uint16_t unit)
{
    // ASCII stays one byte; 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

std::string singleByte(const std::uint16_t (&table)[256], const char* first, const char* last)
{
    std::string out;
    // A starting size only: one input byte can give up to three output bytes, and the string then
    // grows.
    out.reserve(static_cast<std::size_t>(last - first));
    for (const char* p = first; p != last; ++p) {
        // char may be signed, so without the cast a byte from 0x80 up could index before the
        // table.
        const std::uint16_t unit = table[static_cast<unsigned char>(*p)];
        if (unit != undefined) {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// The lead bytes of a page: those that start at least one defined pair.
std::array<bool, 128> leadBytes(const std::uint16_t (&pairs)[32768])
{
    std::array<bool, 128> leads {};
    for (std::size_t lead = 0; lead < 128; ++lead) {
        // The scan of a row ends at its first defined pair, which leaves the flag true; a row
        // without one stays false.
        for (std::size_t trail = 0; trail < 256 && !leads[lead]; ++trail) {
            leads[lead] = pairs[lead * 256 + trail] != undefined;
        }
    }
    return leads;
}

std::string doubleByte(const std::uint16_t (&single)[256], const std::uint16_t (&pairs)[32768],
    const std::array<bool, 128>& leads, const char* first, const char* last)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(last - first));
    const char* p = first;
    while (p != last) {
        const auto byte = static_cast<unsigned char>(*p);
        // The single table comes first: a byte defined there is not taken as a lead byte, whatever
        // follows it.
        if (single[byte] != undefined) {
            appendUtf8(out, single[byte]);
            ++p;
            continue;
        }
        // A byte without a single meaning at the very end has no trail byte: it is dropped, and
        // p[1] is not read past the range.
        if (p + 1 == last) {
            break;
        }
        if (byte >= 0x80) {
            const auto trail = static_cast<unsigned char>(p[1]);
            // Lead 0x81 with trail 0x40 gives the index 1 * 256 + 64 = 320.
            const std::uint16_t unit = pairs[static_cast<std::size_t>(byte - 0x80) * 256 + trail];
            if (unit != undefined) {
                appendUtf8(out, unit);
                p += 2;
                continue;
            }
            // An undefined pair behind a real lead byte is skipped whole, so that its trail byte
            // does not turn up as a character of its own. Otherwise only the first byte is dropped
            // and the next one is looked at afresh.
            if (leads[byte - 0x80]) {
                p += 2;
                continue;
            }
        }
        ++p;
    }
    return out;
}

} // namespace

std::string cp874ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp874Single, first, last);
}
std::string cp1250ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1250Single, first, last);
}
std::string cp1251ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1251Single, first, last);
}
std::string cp1252ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1252Single, first, last);
}
std::string cp1253ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1253Single, first, last);
}
std::string cp1254ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1254Single, first, last);
}
std::string cp1255ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1255Single, first, last);
}
std::string cp1256ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1256Single, first, last);
}
std::string cp1257ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1257Single, first, last);
}
std::string cp1258ToUtf8(const char* first, const char* last)
{
    return singleByte(tables::cp1258Single, first, last);
}

std::string cp932ToUtf8(const char* first, const char* last)
{
    // Filled on the first call, so later calls skip the scan of the pair table; the language makes
    // this initialisation thread-safe.
    static const auto leads = leadBytes(tables::cp932Pairs);
    return doubleByte(tables::cp932Single, tables::cp932Pairs, leads, first, last);
}
std::string cp936ToUtf8(const char* first, const char* last)
{
    static const auto leads = leadBytes(tables::cp936Pairs);
    return doubleByte(tables::cp936Single, tables::cp936Pairs, leads, first, last);
}
std::string cp949ToUtf8(const char* first, const char* last)
{
    static const auto leads = leadBytes(tables::cp949Pairs);
    return doubleByte(tables::cp949Single, tables::cp949Pairs, leads, first, last);
}
std::string cp950ToUtf8(const char* first, const char* last)
{
    static const auto leads = leadBytes(tables::cp950Pairs);
    return doubleByte(tables::cp950Single, tables::cp950Pairs, leads, first, last);
}

std::string toUtf8(int codePage, const char* first, const char* last)
{
    switch (codePage) {
    case 874:
        return cp874ToUtf8(first, last);
    case 932:
        return cp932ToUtf8(first, last);
    case 936:
        return cp936ToUtf8(first, last);
    case 949:
        return cp949ToUtf8(first, last);
    case 950:
        return cp950ToUtf8(first, last);
    case 1250:
        return cp1250ToUtf8(first, last);
    case 1251:
        return cp1251ToUtf8(first, last);
    case 1252:
        return cp1252ToUtf8(first, last);
    case 1253:
        return cp1253ToUtf8(first, last);
    case 1254:
        return cp1254ToUtf8(first, last);
    case 1255:
        return cp1255ToUtf8(first, last);
    case 1256:
        return cp1256ToUtf8(first, last);
    case 1257:
        return cp1257ToUtf8(first, last);
    case 1258:
        return cp1258ToUtf8(first, last);
    default:
        // codePageOf yields only numbers listed above, so a conversion started by convertCodePage
        // does not end here.
        throw UnsupportedCodePage();
    }
}

} // namespace nkgeo::d2::dxf::codepage_convert
