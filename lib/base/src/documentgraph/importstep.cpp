#include <kelo/base/documentgraph/importstep.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/stepimport.h>

#include <spdlog/spdlog.h>

#include <exception>

namespace kelo {

StepImportResult importStep(const std::string& content)
{
    StepImportResult result;
    try {
        // The header texts are not used by the import.
        nkgeo::d3::StepHeaderTexts header;
        result.assembly = nkgeo::d3::readStep(content, header);
    } catch (const NKexception& e) {
        spdlog::debug("importStep(): {}", e.what());
    } catch (const std::exception& e) {
        spdlog::debug("importStep(): {}", e.what());
    } catch (...) {
        spdlog::debug("importStep(): unknown failure");
    }
    if (result.assembly) {
        result.success = true;
        result.status = 0;
    }
    return result;
}

} // namespace kelo
