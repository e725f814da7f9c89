/*
 * Works out which elements and faces of a part belong to one side, 0 or 1, and describes the
 * features it has beyond its sheet. Two tests of differing strictness carry this: the strict one
 * decides whether a part lies wholly on a side, the looser one, which also accepts countersinks,
 * decides which faces are left over. Elements are told apart by their variant index.
 */
#include <kelo/base/cam/partsides.h>
#include <nkcad/sheet/part.h>

#include <algorithm>
#include <array>
#include <string>

namespace kelo::cam {

namespace {

// These must match the order of the alternatives in nkcad::PartElement, since both std::get and
// the index comparisons rely on them.
constexpr std::size_t sheetElement = 0;
constexpr std::size_t protrusionElement = 1;
constexpr std::size_t beadingElement = 2;
constexpr std::size_t singleSidedElement = 3;
constexpr std::size_t countersinkingElement = 4;
constexpr std::size_t tubeElement = 5;

// Without this, the index of a valueless element, variant_npos, would fall into the default branch
// of counts and pass as an element that merely does not count.
void throwIfValueless(const nkcad::PartElement& element)
{
    if (element.valueless_by_exception()) {
        // The standard's own error, with the message the library gives it.
        std::visit([](const auto&) {}, element);
    }
}

bool counts(const nkcad::PartElement& element, std::int32_t side)
{
    throwIfValueless(element);
    switch (element.index()) {
    case sheetElement:
    case tubeElement:
        return true;
    case singleSidedElement:
        // A set flag means side 0, a cleared one side 1. Sheets and tubes count on both sides, the
        // remaining kinds on neither.
        return (std::get<singleSidedElement>(element).protrusion.upperSurfaceGraphFlag != 0 ? 0 : 1) == side;
    default:
        return false;
    }
}

// The faces of a countersink are the flat solid's countersinking, made from
// either side: detected, not left over. They still keep the part from a sheet
// step that is not asked for (allElementsOnSide).
bool claims(const nkcad::PartElement& element, std::int32_t side)
{
    throwIfValueless(element);
    return element.index() == countersinkingElement || counts(element, side);
}

template <class T> void sortUnique(std::vector<T>& values)
{
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

// Throws std::bad_variant_access if the element is of another kind.
std::int32_t singleSidedFeatureSide(const nkcad::Part& part, std::uint32_t elementIndex)
{
    return std::get<singleSidedElement>(part.element(elementIndex)).protrusion.upperSurfaceGraphFlag != 0 ? 0 : 1;
}

std::vector<std::uint32_t> unassignedFaces(const nkcad::Part& part, std::int32_t side)
{
    std::vector<nkgeo::d3::FaceUseDescriptor> uses;
    for (std::int32_t i = 0; i < part.elementCount(); ++i) {
        const auto& element = part.element(static_cast<std::uint32_t>(i));
        if (claims(element, side)) {
            const auto own = nkcad::elementFaceUses(element);
            uses.insert(uses.end(), own.begin(), own.end());
        }
    }
    sortUnique(uses);
    std::vector<std::uint32_t> claimed;
    claimed.reserve(uses.size());
    for (const auto use : uses) {
        claimed.push_back(nkgeo::d3::Brep::faceOf(use).value());
    }
    // Different uses can name the same face, so the mapped indices are sorted and made unique
    // again.
    sortUnique(claimed);

    // Without a brep there are no faces, and the result is empty.
    const std::uint32_t faceCount = part.brep() ? part.brep()->faceCount() : 0;
    std::vector<std::uint32_t> result;
    auto next = claimed.begin();
    for (std::uint32_t face = 0; face < faceCount; ++face) {
        // Both sequences ascend, so one pass is enough: with 5 faces and 1 and 3 claimed, the
        // result is 0, 2, 4.
        while (next != claimed.end() && *next < face) {
            ++next;
        }
        if (next == claimed.end() || *next != face) {
            result.push_back(face);
        }
    }
    return result;
}

// A part without elements passes; a single beading fails it for both sides.
bool allElementsOnSide(const nkcad::Part& part, std::int32_t side)
{
    for (std::int32_t i = 0; i < part.elementCount(); ++i) {
        if (!counts(part.element(static_cast<std::uint32_t>(i)), side)) {
            return false;
        }
    }
    return true;
}

// Lists the kinds in the fixed order of the table, for example "1 beading, 2 pockets". Empty if
// there is nothing to name.
std::string featuresBeyondTheSheet(const nkcad::Part& part)
{
    struct Kind {
        std::size_t element;
        const char* name;
        std::size_t count;
    };
    std::array<Kind, 4> kinds { { { protrusionElement, "protrusion", 0 }, { beadingElement, "beading", 0 },
        { singleSidedElement, "pocket", 0 }, { countersinkingElement, "countersinking", 0 } } };
    for (std::int32_t i = 0; i < part.elementCount(); ++i) {
        const auto index = part.element(static_cast<std::uint32_t>(i)).index();
        for (auto& kind : kinds) {
            kind.count += kind.element == index ? 1 : 0;
        }
    }
    std::string text;
    const auto add = [&text](const std::string& words) { text += (text.empty() ? "" : ", ") + words; };
    for (const auto& kind : kinds) {
        if (kind.count > 0) {
            add(std::to_string(kind.count) + " " + kind.name + (kind.count == 1 ? "" : "s"));
        }
    }
    if (part.isSheet() && part.coveredAreaRatio() != 1.0) {
        add("faces on no sheet surface");
    }
    return text;
}

} // namespace kelo::cam
