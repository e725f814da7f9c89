/*
 * Turns a parsed drawing into paths sorted by layer, in millimetres where the drawing's unit is
 * known. toLayered collects layouts, layers and angle settings first, because converting entities
 * depends on them, then handles the entities in order. Plain entities go through
 * Assembly::convert; an INSERT goes through expandInsert, which places a copy of what blockContent
 * built, and the two call each other for nested blocks. One Assembly holds the layer lists, caches
 * and counters, and a non-empty `refusal` in it stops the import. The output is filled only at the
 * very end.
 */
#include "groupgetters.h"
#include "lookup.h"

#include <nkcore/deadline.h>
#include <nkgeo/d2/dxf/convertentity.h>
#include <nkgeo/d2/dxf/getters.h>
#include <nkgeo/d2/dxf/tolayered.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/pathedit.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygon.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace nkgeo::d2::dxf {

namespace {

// Degrees to radians, pi / 180.
constexpr double degree = 0.017453292519943295;
constexpr int maxInsertDepth = 64;

// An entity's first group is its code 0 group, because splitEntities cuts there. Null for an empty
// list or a value that is not text.
const std::string* typeOf(const GroupVector& e)
{
    if (e.empty()) {
        return nullptr;
    }
    return std::get_if<std::string>(&e.front().value);
}

// The pointer refers into `dxf` and lasts as long as its variable list is left alone.
const HeaderVariable* findVariable(const ParsedDxf& dxf, std::string_view name)
{
    const auto it = std::find_if(dxf.headerVariables.begin(), dxf.headerVariables.end(),
        [name](const HeaderVariable& v) { return v.name == name; });
    return it == dxf.headerVariables.end() ? nullptr : &*it;
}

// Millimetres per drawing unit for a $INSUNITS code: 1 (inch) gives 25.4, 2 (foot) 304.8, 6
// (metre) 1000. Millimetres, code 4, and unknown codes give nothing, and the caller then leaves
// the coordinates as they are.
std::optional<double> unitFactor(std::int32_t code)
{
    switch (code) {
    case 1:
        return 25.4;
    case 2:
        return 12 * 25.4;
    case 3:
        return 1609344.0;
    case 5:
        return 10.0;
    case 6:
        return 1000.0;
    case 7:
        return 1000000.0;
    case 8:
        return 2.5399999999999997e-05;
    case 9:
        return 0.0254;
    case 10:
        return 914.4;
    case 11:
        return 1e-07;
    case 12:
        return 1e-06;
    case 13:
        return 0.001;
    case 14:
        return 100.0;
    case 15:
        return 10000.0;
    case 16:
        return 100000.0;
    case 17:
        return 1e12;
    case 18:
        return 1.495978707e14;
    case 19:
        return 9.4607304725808e18;
    case 20:
        return 3.085677581491367e19;
    default:
        return std::nullopt;
    }
}

// Whether the group is a coordinate, size, angle, curve parameter or extrusion of a drawn entity
// that is not a finite number: nothing can be drawn from it.
bool nonFinite(const Group& g)
{
    // The group reader accepts "nan" and "inf" as real values, so such numbers do arrive here.
    // Code 39 lies outside the ranges and is not tested.
    const bool geometry
        = (g.code >= 10 && g.code <= 38) || (g.code >= 40 && g.code <= 59) || (g.code >= 210 && g.code <= 239);
    const auto* value = std::get_if<double>(&g.value);
    return geometry && value && !std::isfinite(*value);
}

bool finite(const std::vector<Segment>& path)
{
    auto ok = [](const Point2d& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    return std::all_of(path.begin(), path.end(), [&ok](const Segment& s) {
        // Centre and radius are tested for arcs only; those of a line do not count.
        return ok(s.from) && ok(s.to) && (s.type == Segment::Type::line || (ok(s.center) && std::isfinite(s.radius)));
    });
}

bool hasLayer(const std::vector<Layer>& layers, const std::string& name)
{
    return std::any_of(layers.begin(), layers.end(), [&name](const Layer& l) { return l.name == name; });
}

// The working state of one call.
struct Assembly {
    const ParsedDxf& dxf;
    const Limits& limits;
    double angleBase = 0.0;
    bool counterClockwise = true;
    // Pairs of block record handle and layout name, which layerIndex searches with an entity's
    // owner handle.
    BlockRecordLayouts blockRecordLayouts;
    // The layer numbers stored with the paths are positions in this list, so entries may only be
    // appended, never removed or reordered.
    std::vector<Layer> usedLayers;
    // Layers no entity has asked for yet. resolveLayer moves them to usedLayers on first use, and
    // what is left here never reaches the output.
    std::vector<Layer> availableLayers;
    // Maps a layer's index and a differing colour to the layer made for that pair, so that later
    // entities share it.
    ColourLayers colourLayers;
    // Holds finished blocks only. blockContent returns pointers to its entries.
    BlockCache blockCache;
    // Segments per finished block, counted before mergeSegments. Filled together with blockCache,
    // so a block that expanded has an entry here.
    std::map<std::string, std::size_t> blockSegments;
    // Paths copied by top-level INSERTs so far, measured against maxInsertPaths.
    std::size_t insertedPaths = 0;
    bool overLimit = false;
    // Why the drawing is refused; empty while it is not.
    std::string refusal;

    // `paths` and `segments`: what the list the expansion goes into already holds.
    std::optional<LayerPaths> expandInsert(
        const GroupVector& insert, const std::string& blockName, int depth, std::size_t paths, std::size_t segments);
    const LayerPaths* blockContent(const std::string& blockName, int depth);
    // The entity's segments, or absent when it cannot be read; refuses the drawing (absent, with
    // a reason) for a number that is not finite.
    std::optional<std::vector<Segment>> convert(const GroupVector& entity, const std::string& type);
    // False (with the reason) when a list of that many paths and segments exceeds the limits.
    bool withinLimits(std::size_t paths, std::size_t segments);
};

// An absent result with an empty `refusal` means only that this entity could not be read:
// toLayered then skips it, while blockContent gives up the whole block.
std::optional<std::vector<Segment>> Assembly::convert(const GroupVector& entity, const std::string& type)
{
    nkcore::checkDeadline();
    if (const auto bad = std::find_if(entity.begin(), entity.end(), nonFinite); bad != entity.end()) {
        refusal = "The drawing holds a number that is not finite (" + type + " entity, group code "
            + std::to_string(bad->code) + ")";
        return std::nullopt;
    }
    auto segments = convertEntity(entity, angleBase, counterClockwise, limits);
    // Finite input is not enough, since the arithmetic of a conversion can still overflow.
    if (segments && !finite(*segments)) {
        refusal = "The drawing's " + type + " entity gives coordinates that are not finite";
        return std::nullopt;
    }
    return segments;
}

// Callers pass the totals as they would be after adding, before they add. A total equal to the
// limit still passes.
bool Assembly::withinLimits(std::size_t paths, std::size_t segments)
{
    if (paths > limits.maxDrawingPaths) {
        refusal = "The drawing makes more than " + std::to_string(limits.maxDrawingPaths) + " paths";
        return false;
    }
    if (segments > limits.maxDrawingSegments) {
        refusal = "The drawing makes more than " + std::to_string(limits.maxDrawingSegments) + " segments";
        return false;
    }
    return true;
}

// Builds a block's paths in the block's own coordinates, once per block. The name must be a key of
// dxf.blocks, as findBlock returns it, because at() throws otherwise. Null on any failure, in
// which case nothing is cached.
const LayerPaths* Assembly::blockContent(const std::string& blockName, int depth)
{
    if (const auto cached = blockCache.find(blockName); cached != blockCache.end()) {
        return &cached->second;
    }
    const Block& block = dxf.blocks.at(blockName);
    LayerPaths content;
    std::size_t segmentCount = 0;
    for (const auto& entity : block.entities) {
        const std::string* type = typeOf(entity);
        if (!type) {
            return nullptr;
        }
        if (*type != "INSERT") {
            // Runs ahead of convert, so a layer counts as used even when its entity gives no
            // segments.
            const std::uint32_t layer
                = layerIndex(entity, blockRecordLayouts, usedLayers, availableLayers, colourLayers);
            const auto segments = convert(entity, *type);
            if (!segments) {
                return nullptr;
            }
            if (!segments->empty()) {
                segmentCount += segments->size();
                if (!withinLimits(content.size() + 1, segmentCount)) {
                    return nullptr;
                }
                // Only block content is merged; toLayered stores top-level entities as converted.
                content.emplace_back(layer, mergeSegments(Path(*segments), 1e-4));
            }
            continue;
        }
        // Depth falls by one with each nested INSERT. A block that inserts itself is not cached
        // while it is being built, so it would recurse without end; here it runs down to 0 and
        // fails.
        if (depth == 0) {
            return nullptr;
        }
        std::string name;
        try {
            name = getString(2, entity.begin(), entity.end());
        } catch (const GetterExeception&) {
            return nullptr;
        }
        const auto found = findBlock(name, dxf.blocks);
        if (!found) {
            return nullptr;
        }
        // Passing on what this block already holds lets the limits be tested before the nested
        // copy is made.
        auto nested = expandInsert(entity, *found, depth - 1, content.size(), segmentCount);
        if (!nested) {
            return nullptr;
        }
        if (content.size() + nested->size() > limits.maxInsertPaths) {
            overLimit = true;
            return nullptr;
        }
        // Present whenever expandInsert succeeded, because blockContent records the count before
        // it caches a block.
        segmentCount += blockSegments.at(*found);
        std::move(nested->begin(), nested->end(), std::back_inserter(content));
    }
    blockSegments[blockName] = segmentCount;
    return &blockCache.emplace(blockName, std::move(content)).first->second;
}

// Moves each point by minus the base point, scales, rotates, then moves it to the insertion point.
// With base (10, 0), scale 2, no rotation and insertion point (100, 50), the point (15, 0) becomes
// (5, 0), (10, 0) and finally (110, 50). Another order would scale or turn the block about the
// wrong point.
std::optional<LayerPaths> Assembly::expandInsert(
    const GroupVector& insert, const std::string& blockName, int depth, std::size_t paths, std::size_t segments)
{
    // A scale of 0 counts as 1. One that is not finite (not a number, or
    // infinite) stands for no size the drawing could be meant to have.
    nkcore::checkDeadline();
    double sx = getDouble(41, insert, 1.0);
    double sy = getDouble(42, insert, 1.0);
    if (!std::isfinite(sx) || !std::isfinite(sy)) {
        refusal = "The drawing holds a number that is not finite (INSERT entity, group code "
            + std::string(std::isfinite(sx) ? "42" : "41") + ")";
        return std::nullopt;
    }
    sx = sx == 0.0 ? 1.0 : sx;
    sy = sy == 0.0 ? 1.0 : sy;
    const double rotation = getDouble(50, insert, 0.0);
    double ix = 0.0;
    double iy = 0.0;
    try {
        // An INSERT without a position yields nothing and gives no refusal text; toLayered still
        // ends the import on it.
        ix = getDouble(10, insert.begin(), insert.end());
        iy = getDouble(20, insert.begin(), insert.end());
    } catch (const GetterExeception&) {
        return std::nullopt;
    }
    const LayerPaths* content = blockContent(blockName, depth);
    if (!content) {
        return std::nullopt;
    }
    // Checked before the copy is made: repeated INSERTs of one block multiply its content.
    if (!withinLimits(paths + content->size(), segments + blockSegments.at(blockName))) {
        return std::nullopt;
    }
    const auto& base = dxf.blocks.at(blockName).basePoint;
    if (!std::isfinite(base[0]) || !std::isfinite(base[1])) {
        refusal = "The drawing holds a number that is not finite (base point of block " + blockName + ")";
        return std::nullopt;
    }
    LayerPaths result;
    result.reserve(content->size());
    for (const auto& [layer, original] : *content) {
        nkcore::checkDeadline();
        // Works on a copy, as the cached original serves later INSERTs of the same block.
        Path path = translate(Vector2d { -base[0], -base[1] }, original);
        if ((sx != 1.0 || sy != 1.0) && !path.empty()) {
            const Point2d first = path.front().from;
            const Point2d last = path.back().to;
            const double dx = first.x() - last.x();
            const double dy = first.y() - last.y();
            // The path is scaled as a Polygon, so one whose ends are 1e-4 or more apart gets a
            // closing segment first. It is taken off again afterwards, so that an open path stays
            // open.
            const bool closing = dx * dx + dy * dy >= 1e-8;
            if (closing) {
                path.emplace_back(last, first);
            }
            auto polygon = scaled(sx, sy, Polygon(path));
            if (!polygon) {
                return std::nullopt;
            }
            path = polygon->segments;
            if (closing && !path.empty()) {
                path.pop_back();
            }
        }
        if (rotation != 0.0) {
            path = rotate(rotation * degree, path);
        }
        path = translate(Vector2d { ix, iy }, path);
        // Large but finite values can overflow when combined: 1e200 scaled by 1e200 is infinite.
        if (!finite(path)) {
            refusal = "An INSERT of block " + blockName + " gives coordinates that are not finite";
            return std::nullopt;
        }
        result.emplace_back(layer, std::move(path));
    }
    return result;
}

} // namespace

// Finds a layer by name and returns its position in usedLayers. `layerName` is changed in place:
// "Cut" on layout "Layout1" becomes "Layout1_Cut", matching the names toLayered prepares, while
// the "Model" layout adds no prefix.
std::uint32_t resolveLayer(std::string& layerName, const std::string& layoutName, std::vector<Layer>& usedLayers,
    std::vector<Layer>& availableLayers)
{
    if (!layoutName.empty() && layoutName != "Model") {
        layerName = layoutName + "_" + layerName;
    }
    const auto used = std::find_if(
        usedLayers.begin(), usedLayers.end(), [&layerName](const Layer& l) { return l.name == layerName; });
    if (used != usedLayers.end()) {
        return static_cast<std::uint32_t>(used - usedLayers.begin());
    }
    const auto available = std::find_if(
        availableLayers.begin(), availableLayers.end(), [&layerName](const Layer& l) { return l.name == layerName; });
    if (available != availableLayers.end()) {
        // Copied before it is erased, because `available` points into the list that erase changes.
        usedLayers.push_back(*available);
        availableLayers.erase(available);
        return static_cast<std::uint32_t>(usedLayers.size() - 1);
    }
    if (layerName == "Default") {
        // Only reached when a caller's lists lack the final "Default" layer.
        usedLayers.push_back({ "Default", 0 });
        return static_cast<std::uint32_t>(usedLayers.size() - 1);
    }
    std::string fallback = "Default";
    // Recurses once at most: "Default" with "Model" gets no prefix, so it is found or added.
    return resolveLayer(fallback, "Model", usedLayers, availableLayers);
}

std::uint32_t layerIndex(const GroupVector& entity, const BlockRecordLayouts& blockRecordLayouts,
    std::vector<Layer>& usedLayers, std::vector<Layer>& availableLayers, ColourLayers& colourLayers)
{
    // An entity without a layer name asks for "Unnamed" and ends up on "Default" unless such a
    // layer exists.
    std::string name = getString(8, entity, "Unnamed");
    const std::string owner = getString(330, entity, "");
    std::string layout;
    const auto record = std::find_if(
        blockRecordLayouts.begin(), blockRecordLayouts.end(), [&owner](const auto& r) { return r.first == owner; });
    if (record != blockRecordLayouts.end()) {
        layout = record->second;
    }
    const std::uint32_t index = resolveLayer(name, layout, usedLayers, availableLayers);
    const std::int32_t* colourGroup = detail::firstValue<std::int32_t>(62, entity);
    // An entity without a colour of its own takes its layer's number and so stays on that layer.
    const std::int32_t colour = colourGroup ? *colourGroup : usedLayers[index].number;
    if (colour == usedLayers[index].number) {
        return index;
    }
    if (const auto it = colourLayers.find({ index, colour }); it != colourLayers.end()) {
        return it->second;
    }
    // An entity of colour 1 on layer "Cut" with number 7 goes to a new layer "Cut_1". If that name
    // is taken, used or not, it becomes "Cut_1_1", so two layers never merge by name.
    std::string colourName = usedLayers[index].name + "_" + std::to_string(colour);
    while (hasLayer(usedLayers, colourName) || hasLayer(availableLayers, colourName)) {
        colourName += "_" + std::to_string(colour);
    }
    usedLayers.push_back({ colourName, colour });
    const auto created = static_cast<std::uint32_t>(usedLayers.size() - 1);
    colourLayers.emplace(std::make_pair(index, colour), created);
    return created;
}

// An exact match wins; otherwise the first block in map order that differs only in ASCII case is
// taken, so "door" finds "DOOR". The stored spelling is returned, because the caches and
// dxf.blocks.at need that key.
std::optional<std::string> findBlock(const std::string& name, const std::map<std::string, Block>& blocks)
{
    if (blocks.count(name)) {
        return name;
    }
    // Only ASCII letters fold: bytes that merely differ by 32 (digits against control codes,
    // '@' against '`') name different blocks.
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    for (const auto& [stored, block] : blocks) {
        if (stored.size() != name.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            same = fold(static_cast<unsigned char>(stored[i])) == fold(static_cast<unsigned char>(name[i]));
        }
        if (same) {
            return stored;
        }
    }
    return std::nullopt;
}

// Returns false without touching `out` when the import stops. `refusal` may be null; it is filled
// only for the reasons recorded in Assembly::refusal.
bool toLayered(const ParsedDxf& dxf, Layered& out, const Limits& limits, std::string* refusal)
{
    Assembly a { dxf, limits };
    auto refuse = [&a, refusal] {
        spdlog::error("DXF import refused: {}", a.refusal);
        if (refusal) {
            *refusal = a.refusal;
        }
        return false;
    };

    // Handle and name of each layout. An entity reaches its layout in steps: its group 330 names a
    // block record, that record's 340 names the LAYOUT object, and this list gives the name.
    std::vector<std::pair<std::string, std::string>> layouts;
    for (const auto& object : dxf.objects) {
        if (getString(0, object, "") != "LAYOUT") {
            continue;
        }
        const std::string handle = getString(5, object, "");
        std::string name;
        // The name is searched from the AcDbLayout mark on, because the plot settings ahead of it
        // in the same object use code 1 for a name of their own.
        const auto marker = std::find_if(object.begin(), object.end(), [](const Group& g) {
            const auto* s = std::get_if<std::string>(&g.value);
            return g.code == 100 && s && *s == "AcDbLayout";
        });
        if (marker != object.end()) {
            try {
                name = getString(1, marker, object.end());
            } catch (const GetterExeception&) {
            }
        }
        if (!handle.empty() && !name.empty()) {
            layouts.emplace_back(handle, name);
        }
    }

    if (const auto records = dxf.tables.find(TableName::BLOCK_RECORD); records != dxf.tables.end()) {
        for (const auto& entry : records->second) {
            const std::string handle = getString(5, entry, "");
            const std::string layoutHandle = getString(340, entry, "");
            const auto layout = std::find_if(
                layouts.begin(), layouts.end(), [&layoutHandle](const auto& l) { return l.first == layoutHandle; });
            if (!handle.empty() && !layoutHandle.empty() && layout != layouts.end()) {
                a.blockRecordLayouts.emplace_back(handle, layout->second);
            }
        }
    }

    if (const auto layers = dxf.tables.find(TableName::LAYER); layers != dxf.tables.end()) {
        for (const auto& entry : layers->second) {
            std::string name;
            std::int32_t number = 0;
            for (const auto& g : entry) {
                if (g.code == 2 && std::holds_alternative<std::string>(g.value)) {
                    name = std::get<std::string>(g.value);
                } else if (g.code == 62 && std::holds_alternative<std::int32_t>(g.value)) {
                    number = std::get<std::int32_t>(g.value);
                }
            }
            // The first layer of a name wins; a repeated one is ignored.
            if (name.empty() || hasLayer(a.availableLayers, name)) {
                continue;
            }
            // Each layer is offered once per layout other than "Model", under the prefixed name
            // resolveLayer will ask for, and once under its plain name.
            for (const auto& [handle, layout] : layouts) {
                if (layout != "Model") {
                    a.availableLayers.push_back({ layout + "_" + name, number });
                }
            }
            a.availableLayers.push_back({ name, number });
        }
    }
    // Added last, so a "Default" layer from the drawing itself is found before this one.
    a.availableLayers.push_back({ "Default", 0 });

    if (const auto* v = findVariable(dxf, "$ANGBASE")) {
        a.angleBase = getDouble(50, v->groups, 0.0);
    }
    if (const auto* v = findVariable(dxf, "$ANGDIR")) {
        try {
            // Only the value 1 means clockwise; a missing or unreadable value keeps
            // counter-clockwise.
            a.counterClockwise = getInt(70, v->groups.begin(), v->groups.end()) != 1;
        } catch (const GetterExeception&) {
        }
    }

    LayerPaths paths;
    std::size_t segmentCount = 0;
    for (const auto& entity : dxf.entities) {
        const std::string* type = typeOf(entity);
        if (!type) {
            continue;
        }
        if (*type != "INSERT") {
            const std::uint32_t layer
                = layerIndex(entity, a.blockRecordLayouts, a.usedLayers, a.availableLayers, a.colourLayers);
            const auto segments = a.convert(entity, *type);
            // The refusal is tested before the result, since an absent result alone only skips the
            // entity.
            if (!a.refusal.empty()) {
                return refuse();
            }
            if (segments && !segments->empty()) {
                segmentCount += segments->size();
                if (!a.withinLimits(paths.size() + 1, segmentCount)) {
                    return refuse();
                }
                paths.emplace_back(layer, Path(*segments));
            }
            continue;
        }
        std::string name;
        try {
            name = getString(2, entity.begin(), entity.end());
        } catch (const GetterExeception&) {
            continue;
        }
        const auto found = findBlock(name, dxf.blocks);
        // A reference to an unknown block is skipped here, whereas inside a block it makes the
        // whole block fail.
        if (!found) {
            continue;
        }
        auto expanded = a.expandInsert(entity, *found, maxInsertDepth, paths.size(), segmentCount);
        // Each block's content is bounded when it is built; what its INSERTs copy counts here.
        if (expanded) {
            a.insertedPaths += expanded->size();
            // The sum runs over all top-level INSERTs: with a limit of 1000, a block of 400 paths
            // passes twice and stops the import at the third, at 1200.
            if (a.insertedPaths > limits.maxInsertPaths) {
                a.overLimit = true;
                expanded.reset();
            }
        }
        // Unlike an unreadable plain entity, an INSERT that cannot be expanded ends the import.
        if (!expanded) {
            if (!a.refusal.empty()) {
                return refuse();
            }
            if (a.overLimit) {
                spdlog::error("DXF import stopped: the drawing's block references expand to more than {} paths",
                    limits.maxInsertPaths);
            }
            return false;
        }
        segmentCount += a.blockSegments.at(*found);
        std::move(expanded->begin(), expanded->end(), std::back_inserter(paths));
    }

    if (const auto* v = findVariable(dxf, "$INSUNITS")) {
        // Three cases: without $INSUNITS nothing is scaled, a variable without a usable integer
        // counts as inches, and a code unitFactor does not know clears the factor and leaves the
        // paths unscaled.
        std::optional<double> factor = 25.4;
        try {
            factor = unitFactor(getInt(70, v->groups.begin(), v->groups.end()));
        } catch (const GetterExeception&) {
        }
        if (factor) {
            for (auto& [layer, path] : paths) {
                nkcore::checkDeadline();
                if (auto scaledPath = scaled(*factor, *factor, path)) {
                    path = std::move(*scaledPath);
                }
                // Large units can carry huge coordinates past the largest number.
                if (!finite(path)) {
                    a.refusal = "The drawing's coordinates are not finite in millimetres";
                    return refuse();
                }
            }
        }
    }

    // Nothing can fail from here on in the checks above, so layers and paths are handed over
    // together before rebuildDescriptors runs on them.
    out.layers = std::move(a.usedLayers);
    out.layeredPaths = std::move(paths);
    out.rebuildDescriptors();
    return true;
}

} // namespace nkgeo::d2::dxf
