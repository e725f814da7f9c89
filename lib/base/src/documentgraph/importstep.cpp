/*
 * Reads a STEP model into an assembly under configured limits and turns exceptions of the read
 * into an error text in the result. The shorter importStep() overloads pass on to the last one,
 * which reads the limits anew for each call. The optional name only labels log lines.
 */
#include <kelo/base/documentgraph/importstep.h>
#include <nkcore/longwork.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/stepimport.h>
#include <nkqtbase/numericsetting.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kelo {
namespace {

// Unsigned limits are taken up to the largest signed 64-bit number.
template <class T> void readLimit(const char* key, T& value, std::int64_t min)
{
    if constexpr (std::is_floating_point_v<T>) {
        // The lower bound is the smallest positive normal double, so zero is out of range; the min
        // argument is not used for floating-point limits.
        value = nkqtbase::numberSetting(
            key, value, std::numeric_limits<double>::min(), std::numeric_limits<double>::max());
    } else {
        // For a 64-bit unsigned T the bound becomes 9,223,372,036,854,775,807; for a 32-bit
        // unsigned T it stays 4,294,967,295. The value passed in serves as the default.
        const auto max = std::numeric_limits<T>::max() > std::uint64_t(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(std::numeric_limits<T>::max());
        value = static_cast<T>(nkqtbase::wholeNumberSetting(key, static_cast<std::int64_t>(value), min, max));
    }
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) {
            text += ", ";
        }
        // The name A followed by an empty name gives: "A", (unnamed)
        text += name.empty() ? std::string("(unnamed)") : "\"" + name + "\"";
    }
    return text;
}

} // namespace

nkgeo::kit::StepReadLimits configuredStepReadLimits()
{
    nkgeo::kit::StepReadLimits limits;
    readLimit(stepMemorySettingKey, limits.memoryBytes, 1);
    readLimit(stepStackSettingKey, limits.stackBytes, 1);
    readLimit(stepNumberSettingKey, limits.maxNumberMagnitude, 1);
    readLimit(stepCpuSettingKey, limits.cpuSeconds, 0);
    return limits;
}

StepImportResult importStep(const std::string& content)
{
    return importStep(content, nkgeo::kit::StepReadControl {});
}

StepImportResult importStep(const std::string& content, const nkgeo::kit::StepReadControl& control)
{
    return importStep(content, control, {});
}

StepImportResult importStep(
    const std::string& content, const nkgeo::kit::StepReadControl& control, std::string_view name)
{
    StepImportResult result;
    // The label brings its own separator, so without a name the log lines need no other format.
    const nkcore::LongWork work("STEP model read", fmt::format("{} bytes", content.size()));
    // Files are read side by side: the log says which one a line is about.
    const std::string input = name.empty() ? std::string() : fmt::format("input \"{}\": ", name);
    try {
        // The header texts are not used by the import.
        nkgeo::d3::StepHeaderTexts header;
        auto read = nkgeo::d3::readStep(content, header, configuredStepReadLimits(), control);
        if (read.assembly) {
            result.assembly = std::move(read.assembly);
            // Parts without a body do not fail the import: the assembly is kept and the parts are
            // named in a warning.
            if (!read.unbuiltParts.empty()) {
                spdlog::warn(
                    "importStep(): {}no body can be built for these parts: {}", input, joined(read.unbuiltParts));
            }
        } else if (read.unreadable) {
            // Any bytes come here when files are classified; a file that is
            // no STEP at all is refused, not an error of the program.
            result.error = read.error;
            spdlog::warn("importStep(): {}{}", input, result.error);
        } else {
            result.error = read.error;
            spdlog::error("importStep(): {}{}", input, result.error);
        }
    } catch (const NKexception& e) {
        result.error = e.what();
        spdlog::error("importStep(): {}{}", input, e.what());
    } catch (const std::exception& e) {
        result.error = e.what();
        spdlog::error("importStep(): {}{}", input, e.what());
    } catch (...) {
        // Something not derived from the types above carries no text that could be read, so a
        // fixed one is reported.
        result.error = "unknown failure";
        spdlog::error("importStep(): {}unknown failure", input);
    }
    // Success depends on the assembly alone, whichever branch or handler ran before; without one,
    // success and status keep their initial values.
    if (result.assembly) {
        result.success = true;
        result.status = 0;
    }
    return result;
}

} // namespace kelo
