#pragma once
// The code page tables generated at build time (codepages/generate_codepages.cpp).

#include <cstdint>

namespace nkgeo::d2::dxf::codepage_convert::tables {

// Marks a byte or pair that the page does not define.
inline constexpr std::uint16_t undefined = 0xFFFF;

// Byte to code unit.
extern const std::uint16_t cp874Single[256];
extern const std::uint16_t cp932Single[256];
extern const std::uint16_t cp936Single[256];
extern const std::uint16_t cp949Single[256];
extern const std::uint16_t cp950Single[256];
extern const std::uint16_t cp1250Single[256];
extern const std::uint16_t cp1251Single[256];
extern const std::uint16_t cp1252Single[256];
extern const std::uint16_t cp1253Single[256];
extern const std::uint16_t cp1254Single[256];
extern const std::uint16_t cp1255Single[256];
extern const std::uint16_t cp1256Single[256];
extern const std::uint16_t cp1257Single[256];
extern const std::uint16_t cp1258Single[256];

// (lead, trail) to code unit at (lead - 0x80) * 256 + trail.
extern const std::uint16_t cp932Pairs[32768];
extern const std::uint16_t cp936Pairs[32768];
extern const std::uint16_t cp949Pairs[32768];
extern const std::uint16_t cp950Pairs[32768];

} // namespace nkgeo::d2::dxf::codepage_convert::tables
