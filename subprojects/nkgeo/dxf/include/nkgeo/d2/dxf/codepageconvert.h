#pragma once
// Windows code pages of older DXF drawings to UTF-8.

#include <string>

namespace nkgeo::d2::dxf::codepage_convert {

// Thrown by toUtf8 for a code page number it has no table for.
class UnsupportedCodePage { };

// Bytes the page does not define are dropped; a lead byte at the very end is dropped too.
std::string toUtf8(int codePage, const char* first, const char* last);

std::string cp874ToUtf8(const char* first, const char* last);
std::string cp932ToUtf8(const char* first, const char* last);
std::string cp936ToUtf8(const char* first, const char* last);
std::string cp949ToUtf8(const char* first, const char* last);
std::string cp950ToUtf8(const char* first, const char* last);
std::string cp1250ToUtf8(const char* first, const char* last);
std::string cp1251ToUtf8(const char* first, const char* last);
std::string cp1252ToUtf8(const char* first, const char* last);
std::string cp1253ToUtf8(const char* first, const char* last);
std::string cp1254ToUtf8(const char* first, const char* last);
std::string cp1255ToUtf8(const char* first, const char* last);
std::string cp1256ToUtf8(const char* first, const char* last);
std::string cp1257ToUtf8(const char* first, const char* last);
std::string cp1258ToUtf8(const char* first, const char* last);

} // namespace nkgeo::d2::dxf::codepage_convert
