/*
 * Rewrites the strings of a parsed drawing from its code page to UTF-8, unless its version says
 * that they are UTF-8 already. The header decides both questions: needsConversion reads the
 * version, then codePageOf the page, and the string values of tables, entities, objects and blocks
 * go through convert. Header variables stay as they are, so a second call on the result would
 * convert the converted text again.
 */
#include "groupgetters.h"

#include <nkgeo/d2/dxf/codepageconvert.h>
#include <nkgeo/d2/dxf/convertcodepage.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

namespace nkgeo::d2::dxf {

namespace {

const HeaderVariable* findVariable(const ParsedDxf& dxf, std::string_view name)
{
    const auto it = std::find_if(dxf.headerVariables.begin(), dxf.headerVariables.end(),
        [name](const HeaderVariable& v) { return v.name == name; });
    return it == dxf.headerVariables.end() ? nullptr : &*it;
}

std::optional<std::string> headerString(const ParsedDxf& dxf, std::string_view name, std::int32_t code)
{
    const HeaderVariable* variable = findVariable(dxf, name);
    if (!variable) {
        return std::nullopt;
    }
    // An exception of the getter counts as a missing variable, so callers have one case to handle
    // and not two.
    try {
        return getString(code, variable->groups.begin(), variable->groups.end());
    } catch (const GetterExeception&) {
        return std::nullopt;
    }
}

// Versions after AC1020 store UTF-8; a version that cannot be read is taken as an older one.
bool needsConversion(const ParsedDxf& dxf)
{
    const auto version = headerString(dxf, "$ACADVER", 1);
    // Without a version, or with an empty one, the text is left as it is.
    if (!version || version->empty()) {
        return false;
    }
    if (version->size() >= 2 && version->compare(0, 2, "AC") == 0) {
        const char* first = version->data() + 2;
        const char* last = version->data() + version->size();
        // A strict cast: from_chars takes no plus sign, so one is skipped before a digit-led rest.
        if (first != last && *first == '+' && first + 1 != last && *(first + 1) != '-') {
            // The test for '-' above keeps "+-5" from losing its plus and then being read as -5.
            ++first;
        }
        std::int32_t number = 0;
        const auto [ptr, ec] = std::from_chars(first, last, number);
        // "AC1021" gives 1021 and needs no conversion, "AC1020" does. A rest with trailing
        // characters or a number too large for 32 bits fails here and is converted too.
        if (ec == std::errc() && ptr == last && number > 1020) {
            return false;
        }
    }
    return true;
}

int codePageOf(const ParsedDxf& dxf)
{
    static constexpr std::pair<std::string_view, int> names[] = { { "ANSI_874", 874 }, { "ANSI_932", 932 },
        { "ANSI_936", 936 }, { "ANSI_949", 949 }, { "ANSI_950", 950 }, { "ANSI_1250", 1250 }, { "ANSI_1251", 1251 },
        { "ANSI_1252", 1252 }, { "ANSI_1253", 1253 }, { "ANSI_1254", 1254 }, { "ANSI_1255", 1255 },
        { "ANSI_1256", 1256 }, { "ANSI_1257", 1257 }, { "ANSI_1258", 1258 } };
    // Names must match exactly, case included; a missing or unlisted name falls back to page 1252.
    const std::string name = headerString(dxf, "$DWGCODEPAGE", 3).value_or("ANSI_1252");
    for (const auto& [text, page] : names) {
        if (text == name) {
            return page;
        }
    }
    return 1252;
}

std::string convert(int page, const std::string& text)
{
    return codepage_convert::toUtf8(page, text.data(), text.data() + text.size());
}

void convertGroups(int page, GroupVector& groups)
{
    for (auto& group : groups) {
        if (auto* text = std::get_if<std::string>(&group.value)) {
            *text = convert(page, *text);
        }
    }
}

void convertAll(int page, std::vector<GroupVector>& elements)
{
    for (auto& element : elements) {
        convertGroups(page, element);
    }
}

} // namespace

ParsedDxf convertCodePage(ParsedDxf dxf)
{
    if (!needsConversion(dxf)) {
        return dxf;
    }
    const int page = codePageOf(dxf);
    for (auto& [name, entries] : dxf.tables) {
        convertAll(page, entries);
    }
    convertAll(page, dxf.entities);
    convertAll(page, dxf.objects);
    // The keys of a map cannot be changed in place, so the blocks move to a new one under their
    // converted names.
    std::map<std::string, Block> blocks;
    for (auto& [name, block] : dxf.blocks) {
        convertAll(page, block.entities);
        // Names that become equal keep the block whose old name sorts first.
        blocks.try_emplace(convert(page, name), std::move(block));
    }
    dxf.blocks = std::move(blocks);
    return dxf;
}

} // namespace nkgeo::d2::dxf
