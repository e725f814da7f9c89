#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/manufacturer/trumpf/lst/lasersheetbuilder.h>
#include <nkcam/manufacturer/trumpf/lst/partservices.h>
#include <spdlog/spdlog.h>

#include <map>
#include <mutex>
#include <sstream>
#include <utility>

namespace kelo::cam {

namespace trumpf = nkcam::manufacturer::trumpf;

namespace {

std::vector<std::uint32_t> indices(const std::vector<nkcam::laser::PolygonDescriptor>& descriptors)
{
    std::vector<std::uint32_t> out;
    out.reserve(descriptors.size());
    for (const nkcam::laser::PolygonDescriptor d : descriptors) {
        out.push_back(d.value());
    }
    return out;
}

// Logs the part handler's text line by line, so each message stays one log entry.
void logLines(const std::string& text, spdlog::level::level_enum level)
{
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) {
            to = text.size();
        }
        if (to > from) {
            spdlog::log(level, "{}", text.substr(from, to - from));
        }
        from = to + 1;
    }
}

} // namespace

std::shared_ptr<nkcam::manufacturer::trumpf::laser::PartHandler> processedPartHandler(const PartHandlerInput& input,
    const trumpf::Program& setupProgram, const trumpf::laser::LaserTechnology& technology)
{
    std::ostringstream warnings;
    std::ostringstream errors;
    auto handler = std::make_shared<trumpf::laser::PartHandler>(PartHandlerInput(input), nullptr, warnings, errors);
    const bool processed = handler->process();
    // Warnings of a successful run are kept too: they say what was assumed.
    logLines(warnings.str(), spdlog::level::warn);
    logLines(errors.str(), spdlog::level::err);
    // The streams end here; the handler goes on without them.
    handler->warnings = nullptr;
    handler->errors = nullptr;
    if (!processed) {
        return nullptr;
    }
    // A set-up program lists no parts, so the reader reports failure; it has
    // still named the parts and checked them against the sheet.
    handler->readPartsInProgram(setupProgram);
    handler->assignContourTypes(technology.sheet.thickness);
    return handler;
}

CutOrderContours cutOrderContours(const nkcam::manufacturer::trumpf::laser::PartHandler& parts)
{
    CutOrderContours c;
    c.startPoints.reserve(parts.contours.size());
    for (const nkgeo::d2::Polygon& contour : parts.contours) {
        c.startPoints.push_back(contour.segments.empty() ? nkgeo::Point2d {} : contour.segments.front().from);
    }
    c.parts = indices(parts.parts);
    for (const auto& list : parts.children) {
        c.children.push_back(indices(list));
    }
    for (const auto& list : parts.enclosedParts) {
        c.enclosedParts.push_back(indices(list));
    }
    return c;
}

std::optional<CutOrderContours> handleParts(const PartHandlerInput& input, const trumpf::Program& setupProgram,
    const trumpf::laser::LaserTechnology& technology)
{
    const std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> parts
        = processedPartHandler(input, setupProgram, technology);
    if (!parts) {
        return std::nullopt;
    }
    return cutOrderContours(*parts);
}

bool generateNcText(const trumpf::asl::ActionList& list, std::string& out)
{
    // The grammar logs its reason itself.
    return trumpf::asl::TextCodeGrammar().generate(list, out);
}

LstServices lstServices()
{
    // The builder of a sheet cuts the part handler that handled its parts.
    // LST creation hands both calls of one sheet the same input, so the input
    // names the handler; a lock keeps concurrent LST creations apart.
    struct Handled {
        std::mutex mutex;
        std::map<const PartHandlerInput*, std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler>> parts;
    };
    auto handled = std::make_shared<Handled>();
    LstServices services;
    services.handleParts = [handled](const PartHandlerInput& input, const trumpf::Program& setupProgram,
                               const trumpf::laser::LaserTechnology& technology) -> std::optional<CutOrderContours> {
        std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> parts
            = processedPartHandler(input, setupProgram, technology);
        if (!parts) {
            return std::nullopt;
        }
        CutOrderContours contours = cutOrderContours(*parts);
        const std::lock_guard lock(handled->mutex);
        handled->parts[&input] = std::move(parts);
        return contours;
    };
    services.newSheetProgramBuilder
        = [handled](const PartHandlerInput& input,
              const trumpf::laser::LaserTechnology& technology) -> std::unique_ptr<SheetProgramBuilder> {
        std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> parts;
        {
            const std::lock_guard lock(handled->mutex);
            const auto it = handled->parts.find(&input);
            if (it != handled->parts.end()) {
                parts = std::move(it->second);
                handled->parts.erase(it);
            }
        }
        if (!parts) {
            // Without handled parts there is nothing the builder could cut.
            spdlog::error("Error: the sheet's parts were not handled before its program was built.");
            return nullptr;
        }
        return std::make_unique<LaserSheetProgramBuilder>(technology, std::move(parts));
    };
    services.ncText = generateNcText;
    return services;
}

} // namespace kelo::cam
