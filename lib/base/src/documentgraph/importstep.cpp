#include <kelo/base/documentgraph/importstep.h>
#include <nkcore/longwork.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/stepimport.h>

#include <QCoreApplication>
#include <QSettings>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <exception>
#include <limits>
#include <type_traits>
#include <vector>

namespace kelo {
namespace {

template <class T> void readPositive(const QSettings& settings, const char* key, T& value)
{
    bool ok = false;
    const QVariant stored = settings.value(QLatin1String(key));
    if (!stored.isValid()) {
        return;
    }
    if constexpr (std::is_floating_point_v<T>) {
        const double read = stored.toDouble(&ok);
        if (ok && std::isfinite(read) && read > 0) {
            value = read;
        }
    } else {
        const qulonglong read = stored.toULongLong(&ok);
        if (ok && read > 0 && read <= std::numeric_limits<T>::max()) {
            value = static_cast<T>(read);
        }
    }
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) {
            text += ", ";
        }
        text += name.empty() ? std::string("(unnamed)") : "\"" + name + "\"";
    }
    return text;
}

} // namespace

nkgeo::kit::StepReadLimits configuredStepReadLimits()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    nkgeo::kit::StepReadLimits limits;
    readPositive(settings, stepMemorySettingKey, limits.memoryBytes);
    readPositive(settings, stepStackSettingKey, limits.stackBytes);
    readPositive(settings, stepNumberSettingKey, limits.maxNumberMagnitude);
    bool ok = false;
    const qlonglong cpu = settings.value(QLatin1String(stepCpuSettingKey)).toLongLong(&ok);
    if (ok && cpu >= 0 && cpu <= std::numeric_limits<std::uint32_t>::max()) {
        limits.cpuSeconds = static_cast<std::uint32_t>(cpu);
    }
    return limits;
}

StepImportResult importStep(const std::string& content)
{
    return importStep(content, nkgeo::kit::StepReadControl {});
}

StepImportResult importStep(const std::string& content, const nkgeo::kit::StepReadControl& control)
{
    StepImportResult result;
    const nkcore::LongWork work("STEP model read", fmt::format("{} bytes", content.size()));
    try {
        // The header texts are not used by the import.
        nkgeo::d3::StepHeaderTexts header;
        auto read = nkgeo::d3::readStep(content, header, configuredStepReadLimits(), control);
        if (read.assembly) {
            result.assembly = std::move(read.assembly);
            if (!read.unbuiltParts.empty()) {
                spdlog::warn("importStep(): no body can be built for these parts: {}", joined(read.unbuiltParts));
            }
        } else if (read.unreadable) {
            // Any bytes come here when files are classified.
            result.error = read.error;
            spdlog::debug("importStep(): {}", result.error);
        } else {
            result.error = read.error;
            spdlog::error("importStep(): {}", result.error);
        }
    } catch (const NKexception& e) {
        result.error = e.what();
        spdlog::debug("importStep(): {}", e.what());
    } catch (const std::exception& e) {
        result.error = e.what();
        spdlog::debug("importStep(): {}", e.what());
    } catch (...) {
        result.error = "unknown failure";
        spdlog::debug("importStep(): unknown failure");
    }
    if (result.assembly) {
        result.success = true;
        result.status = 0;
    }
    return result;
}

} // namespace kelo
