/*
 * Sorts the flat group list into the parts of a ParsedDxf. parse reads the groups, splitSections
 * walks the SECTION ... ENDSEC pairs and hands each known section to its own splitter, and
 * convertCodePage finishes the result. The splitters work on half-open iterator ranges into the
 * one list and copy the groups they keep, so the result does not depend on that list. Only a block
 * without a name makes the split fail.
 */
#include "groupgetters.h"
#include "groupreader.h"

#include <nkgeo/d2/dxf/convertcodepage.h>
#include <nkgeo/d2/dxf/parse.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace nkgeo::d2::dxf {

namespace {

using It = GroupVector::const_iterator;

// The value is tested as well as the code, because a group may hold another kind than its code
// suggests.
bool isMarker(const Group& g, std::string_view text)
{
    if (g.code != 0) {
        return false;
    }
    const auto* s = std::get_if<std::string>(&g.value);
    return s && *s == text;
}

// Returns `last` when there is no such marker; the loops below use that as their end.
It findMarker(It first, It last, std::string_view text)
{
    return std::find_if(first, last, [text](const Group& g) { return isMarker(g, text); });
}

// A variable runs from its name to the next name: 9 $ANGBASE, 50 0.0, 9 $ANGDIR, 70 0 gives two
// variables with one group each. Groups ahead of the first name are dropped.
void splitHeader(It first, It last, std::vector<HeaderVariable>& out)
{
    auto isName = [](const Group& g) { return g.code == 9 && std::holds_alternative<std::string>(g.value); };
    It it = std::find_if(first, last, isName);
    while (it != last) {
        const It next = std::find_if(std::next(it), last, isName);
        out.push_back({ std::get<std::string>(it->value), GroupVector(std::next(it), next) });
        it = next;
    }
}

// Tables hold at most this many entries in advance; the count in the file is only a hint.
constexpr std::int32_t maxReservedEntries = 16384;

// A table counts only if its name group directly follows TABLE and is a known TableName. Its
// entries start at markers that repeat the name, such as LAYER. A later table of the same name
// replaces the earlier one.
void splitTables(It first, It last, std::map<TableName, std::vector<GroupVector>>& tables)
{
    It table = findMarker(first, last, "TABLE");
    while (table != last) {
        const It end = findMarker(std::next(table), last, "ENDTAB");
        const It nameGroup = std::next(table);
        if (nameGroup != end && nameGroup->code == 2 && std::holds_alternative<std::string>(nameGroup->value)) {
            const std::string& name = std::get<std::string>(nameGroup->value);
            const auto tableName = nkenum::tryFromString<TableName>(name);
            const It body = std::next(nameGroup);
            if (tableName && body != end) {
                std::vector<GroupVector> entries;
                if (body->code == 70 && std::holds_alternative<std::int32_t>(body->value)) {
                    const std::int32_t count = std::get<std::int32_t>(body->value);
                    // A count of 5 reserves 5 entries; 1000000 and -1 both reserve 16384.
                    entries.reserve(count < 0 ? maxReservedEntries : std::min(count, maxReservedEntries));
                }
                It entry = findMarker(body, end, name);
                while (entry != end) {
                    const It next = findMarker(std::next(entry), end, name);
                    // The marker itself is not stored, unlike in splitObjects and splitEntities,
                    // and an entry with nothing behind its marker is skipped.
                    if (std::next(entry) != next) {
                        entries.emplace_back(std::next(entry), next);
                    }
                    entry = next;
                }
                tables[*tableName] = std::move(entries);
            }
        }
        table = end == last ? last : findMarker(end, last, "TABLE");
    }
}

void splitObjects(It first, It last, std::vector<GroupVector>& objects)
{
    auto isStart = [](const Group& g) { return g.code == 0; };
    It it = std::find_if(first, last, isStart);
    while (it != last) {
        const It next = std::find_if(std::next(it), last, isStart);
        objects.emplace_back(it, next);
        it = next;
    }
}

// False when a block has no name.
bool splitBlocks(It first, It last, std::map<std::string, Block>& blocks)
{
    It block = findMarker(first, last, "BLOCK");
    while (block != last) {
        const It begin = std::next(block);
        const It end = findMarker(begin, last, "ENDBLK");
        std::string name;
        try {
            name = getString(2, begin, end);
        } catch (const GetterExeception&) {
            return false;
        }
        Block result;
        try {
            result.layer = getString(8, begin, end);
        } catch (const GetterExeception&) {
        }
        // The base point is looked up only ahead of the first entity; otherwise a block without
        // one would take the 10 and 20 of its first line or circle.
        const It firstEntity = std::find_if(begin, end, [](const Group& g) { return g.code == 0; });
        for (std::size_t axis = 0; axis < 2; ++axis) {
            try {
                result.basePoint[axis] = getDouble(axis == 0 ? 10 : 20, begin, firstEntity);
            } catch (const GetterExeception&) {
                result.basePoint[axis] = 0.0;
            }
        }
        splitEntities(firstEntity, end, result.entities);
        // A repeated block name replaces the block stored before.
        blocks[name] = std::move(result);
        block = end == last ? last : findMarker(end, last, "BLOCK");
    }
    return true;
}

} // namespace

bool splitEntities(
    GroupVector::const_iterator first, GroupVector::const_iterator last, std::vector<GroupVector>& entities)
{
    // VERTEX and SEQEND do not start an entity, so a POLYLINE keeps its vertices and end mark in
    // one group list.
    auto isStart = [](const Group& g) { return g.code == 0 && !isMarker(g, "VERTEX") && !isMarker(g, "SEQEND"); };
    It it = std::find_if(first, last, isStart);
    while (it != last) {
        const It next = std::find_if(std::next(it), last, isStart);
        entities.emplace_back(it, next);
        it = next;
    }
    return true;
}

std::optional<ParsedDxf> splitSections(const std::vector<Group>& groups)
{
    ParsedDxf dxf;
    const It last = groups.end();
    It section = findMarker(groups.begin(), last, "SECTION");
    while (section != last) {
        const It end = findMarker(std::next(section), last, "ENDSEC");
        // A section that is never closed is dropped along with what follows; sections before it
        // stay.
        if (end == last) {
            break;
        }
        const It nameGroup = std::next(section);
        if (nameGroup != end && nameGroup->code == 2) {
            const auto* name = std::get_if<std::string>(&nameGroup->value);
            const It body = std::next(nameGroup);
            if (!name) {
            } else if (*name == "HEADER") {
                splitHeader(body, end, dxf.headerVariables);
            } else if (*name == "TABLES") {
                splitTables(body, end, dxf.tables);
            } else if (*name == "ENTITIES") {
                splitEntities(body, end, dxf.entities);
            } else if (*name == "BLOCKS") {
                if (!splitBlocks(body, end, dxf.blocks)) {
                    return std::nullopt;
                }
            } else if (*name == "OBJECTS") {
                splitObjects(body, end, dxf.objects);
            }
        }
        section = findMarker(end, last, "SECTION");
    }
    return convertCodePage(std::move(dxf));
}

std::optional<ParsedDxf> parse(std::string_view content)
{
    return splitSections(detail::readGroups(content));
}

} // namespace nkgeo::d2::dxf
