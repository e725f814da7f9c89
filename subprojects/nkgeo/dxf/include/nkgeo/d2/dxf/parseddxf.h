#pragma once
// A DXF drawing cut into its sections, still as raw groups.

#include <nkcore/nkenum/nkenum.h>
#include <nkgeo/d2/dxf/group.h>

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nkgeo::d2::dxf {

struct HeaderVariable {
    std::string name; // with its dollar sign, e.g. "$ACADVER"
    GroupVector groups;

    friend bool operator==(const HeaderVariable&, const HeaderVariable&) = default;
};

// The symbol tables the reader keeps; the names are those of the file, compared exactly.
enum class TableName { LTYPE, LAYER, APPID, STYLE, VIEW, UCS, VPORT, DWGMGR, BLOCK_RECORD };

inline constexpr nkenum::Entry<TableName> tableNameNames[]
    = { { TableName::LTYPE, "LTYPE" }, { TableName::LAYER, "LAYER" }, { TableName::APPID, "APPID" },
          { TableName::STYLE, "STYLE" }, { TableName::VIEW, "VIEW" }, { TableName::UCS, "UCS" },
          { TableName::VPORT, "VPORT" }, { TableName::DWGMGR, "DWGMGR" }, { TableName::BLOCK_RECORD, "BLOCK_RECORD" } };
constexpr std::span<const nkenum::Entry<TableName>> enumEntries(TableName)
{
    return tableNameNames;
}
constexpr std::string_view toString(TableName v)
{
    return nkenum::nameIn(enumEntries(v), v);
}

struct Block {
    std::string layer;
    std::array<double, 2> basePoint { 0.0, 0.0 };
    std::vector<GroupVector> entities;

    friend bool operator==(const Block&, const Block&) = default;
};

struct ParsedDxf {
    std::vector<HeaderVariable> headerVariables;
    std::map<TableName, std::vector<GroupVector>> tables;
    std::vector<GroupVector> entities;
    std::map<std::string, Block> blocks;
    std::vector<GroupVector> objects;

    friend bool operator==(const ParsedDxf&, const ParsedDxf&) = default;
};

} // namespace nkgeo::d2::dxf
