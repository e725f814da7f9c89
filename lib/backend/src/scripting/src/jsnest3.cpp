/*
 * Packs 3D parts into a bin for scripts. asyncNest() reads and checks its arguments during the
 * call, then makeNestFuture() copies them into a future whose task runs nest(), which builds the
 * packer's input and calls it. Errors split accordingly: input refused by the checks throws at the
 * call, a failed shadow task fails the future, and a part that is too heavy or a packing that
 * throws NKexception gives an empty list and a log entry.
 */
#include "jsnest3.h"

#include "apireadonlyvector.h"
#include "fromqvariant.h"
#include "nest3arguments.h"
#include "scriptargument.h"
#include "taskfirstresult.h"
#include "toqvariant.h"

#include <kelo/base/cam/nest3/nest3.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkqtbase/future.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <string>
#include <vector>

namespace kelo::backend {

namespace {

using ResultBoxes = nkstd::vector<cam::nest3::ResultBox>;

// Input that no packing can mean anything for is refused here, on the script
// thread, so that the script gets the error at the call.
void checkInput(const cam::nest3::InputBin& bin, const std::vector<Nest3Part>& parts, std::int32_t timeLimit)
{
    if (timeLimit < 0) {
        throw NKexception("timeLimitInMilliseconds must not be negative");
    }
    // With NaN the test part.mass > bin.maxWeight in nest() would be false for every part, which
    // would switch the weight limit off. Infinity is let through and amounts to no limit.
    if (std::isnan(bin.maxWeight)) {
        throw NKexception("maxWeight must be a number");
    }
    for (std::size_t k = 0; k < 3; ++k) {
        const double lower = bin.box.lower[k];
        const double upper = bin.box.upper[k];
        const std::string axis(1, "xyz"[k]);
        // Has to come before the range test, which NaN would pass, since NaN > 1e9 is false.
        if (!std::isfinite(lower) || !std::isfinite(upper)) {
            throw NKexception(fmt::format(
                "The bin's corners must be finite numbers: along {} they are {} and {}", axis, lower, upper));
        }
        // The packer counts whole units in 32 bits.
        if (std::abs(lower) > 1e9 || std::abs(upper) > 1e9) {
            throw NKexception(
                fmt::format("The bin's corners must lie within 1e9 of the origin: along {} they are {} and {}", axis,
                    lower, upper));
        }
        // The width is taken between the truncated corners: 0.2 to 1.9 gives 0 and 1 and passes,
        // while 0 to 0.9 gives 0 and 0 and is refused. The absolute value lets corners in swapped
        // order through.
        if (!(std::abs(std::trunc(upper) - std::trunc(lower)) >= 1)) {
            throw NKexception("The bin must be at least 1 wide along every axis");
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].multiplicity < 0) {
            throw NKexception("Part " + std::to_string(i) + ": multiplicity must not be negative");
        }
        // A mass of 0 is allowed. NaN is caught by isfinite(), since NaN < 0 is false.
        if (!std::isfinite(parts[i].mass) || parts[i].mass < 0) {
            throw NKexception("Part " + std::to_string(i) + ": mass must be a finite number of at least 0");
        }
    }
}

ResultBoxes nest(const cam::nest3::InputBin& bin, const std::vector<Nest3Part>& parts, std::int32_t timeLimit)
{
    std::vector<cam::nest3::InputPart> inputs;
    bool overweight = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Nest3Part& part = parts[i];
        // Ends at the first missing assembly, so overweight parts after it are not logged.
        if (!part.assembly) {
            spdlog::error("Assembly missing.");
            return {};
        }
        if (part.mass > bin.maxWeight) {
            // The script sees only an empty list: the log says why, naming
            // every part too heavy.
            const std::string& name = part.assembly->name;
            spdlog::warn("cam.nest3.asyncNest(): part {}{} weighs {}, more than the bin's maxWeight {}: nothing "
                         "is packed",
                i, name.empty() ? std::string() : " (\"" + name + "\")", part.mass, bin.maxWeight);
            overweight = true;
        }
        // Once one part is too heavy the result is settled, so no more inputs are built; the loop
        // goes on only to log the others.
        if (overweight) {
            continue;
        }
        cam::nest3::InputPart input;
        input.assembly = nkgeo::d3::clone(*part.assembly, nullptr);
        input.multiplicity = part.multiplicity;
        input.mass = part.mass;
        // A shadow task that failed fails the packing: whoever reads its
        // future learns why, rather than getting the part packed as a box.
        if (part.prismBodyShadow && *part.prismBodyShadow) {
            const auto& shadow = **part.prismBodyShadow;
            if (shadow.runsAsTask()) {
                input.prismBodyShadow = firstTaskResult(shadow.task());
            } else if (shadow.value()) {
                input.prismBodyShadow = *shadow.value();
            }
        }
        input.prismBodyCamera = part.prismBodyCamera;
        inputs.push_back(std::move(input));
    }
    // An empty parts list ends here too, without a call to the packer.
    if (overweight || inputs.empty()) {
        return {};
    }
    // The try covers the packing alone: shadow results are fetched above it, so their failures
    // leave nest() and reach the future instead of becoming an empty list.
    try {
        return cam::nest3::nest(inputs, bin, timeLimit);
    } catch (const NKexception& e) {
        // A part larger than the bin is an answer for the caller (this bin does
        // not do), not a script error.
        spdlog::warn("cam.nest3.asyncNest(): {}", e.what());
        return {};
    }
}

} // namespace

JsNest3::JsNest3(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsNest3::~JsNest3() = default;

QVariant JsNest3::asyncNest(const QVariant& bin, const QVariant& parts, const QVariant& timeLimitInMilliseconds)
{
    return invoke("asyncNest", [&]() -> QVariant {
        const auto timeLimit = readScriptArgument<JsNest3, "asyncNest", 2>(referencer(), timeLimitInMilliseconds);
        const auto loaded = readScriptArgument<JsNest3, "asyncNest", 1>(referencer(), parts);
        const std::vector<Nest3Part> partList(loaded.begin(), loaded.end());
        const auto inputBin = readScriptArgument<JsNest3, "asyncNest", 0>(referencer(), bin).bin;
        checkInput(inputBin, partList, timeLimit);
        const auto future = makeNestFuture(inputBin, partList, timeLimit);
        return detail::toQVariantWithReferencer(*referencer(), future);
    });
}

// The lambda copies bin and parts because the task can outlast asyncNest(), whose locals these
// references point to. It does not capture this; threaded() is read before the task starts.
std::shared_ptr<const nkqtbase::Future<ResultBoxes>> JsNest3::makeNestFuture(
    const cam::nest3::InputBin& bin, const std::vector<Nest3Part>& parts, std::int32_t timeLimit) const
{
    return nkqtbase::Future<ResultBoxes>::start(
        threaded(), [inputBin = bin, partList = parts, timeLimit] { return nest(inputBin, partList, timeLimit); });
}

} // namespace kelo::backend
