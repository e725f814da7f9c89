/*
 * Hands STEP text to the reader module behind StepIo and turns the outcome into a model or a
 * reason in words. The plain read goes through the guarded reader, while the in-process calls
 * fetch the module themselves and cope with its absence. When an entity did not read, its number
 * is looked up in the text so that the reason can name a line.
 */
#include "stepio.h"
#include "stepprescan.h"

#include <nkgeo/kit/step.h>
#include <nkgeo/kit/stepguard.h>
#include <nkgeo/kit/stepinprocess.h>

#include <fmt/format.h>

#include <cstdint>
#include <vector>

namespace nkgeo::kit {

namespace {

std::string entityName(std::uint64_t id, std::size_t line)
{
    return line > 0 ? fmt::format("#{} (line {})", id, line) : fmt::format("#{}", id);
}

// The reader's report of the first entity that does not read, placed by the
// lines of the text.
std::string unreadText(const detail::StepModuleRead& read, const std::string& text)
{
    const detail::StepUnreadEntity& entity = *read.unread;
    // The entity itself goes first, so lines[0] is its line and lines[k + 1] that of the unknown
    // reference at index k.
    std::vector<std::uint64_t> ids { entity.id };
    for (const auto& [id, type] : entity.unknown) {
        ids.push_back(id);
    }
    const std::vector<std::size_t> lines = detail::stepDefinitionLines(text, ids);
    std::string reason = entity.failure.empty() ? fmt::format("entity {} is of a type the reader does not know: {}",
                             entityName(entity.id, lines[0]), entity.type)
                                                : fmt::format("entity {} of type {} cannot be read: {}",
                                                    entityName(entity.id, lines[0]), entity.type, entity.failure);
    for (std::size_t k = 0; k < entity.unknown.size(); ++k) {
        reason += fmt::format("; it refers to {}, of a type the reader does not know: {}",
            entityName(entity.unknown[k].first, lines[k + 1]), entity.unknown[k].second);
    }
    // The count includes the entity described above: 3 unread gives "2 more entities".
    if (read.unreadCount > 1) {
        reason += fmt::format(
            " ({} more entities {}cannot be read)", read.unreadCount - 1, read.refused ? "of the file's bodies " : "");
    }
    if (!read.textFailure.empty()) {
        reason += "; the reader: " + read.textFailure;
    }
    return reason;
}

} // namespace

std::optional<StepModel> readStepText(const std::string& text)
{
    return readStepGuarded(text).model;
}

std::optional<StepModel> readStepTextInProcess(const std::string& text)
{
    return readStepTextWithReasons(text).model;
}

StepTextRead readStepTextWithReasons(const std::string& text)
{
    StepTextRead result;
    const detail::StepIo* io = detail::stepIo();
    if (io == nullptr) {
        result.unavailable = detail::stepIoUnavailable();
        return result;
    }
    detail::StepModuleRead read = io->read(text);
    result.model = std::move(read.model);
    // With a model there is no refusal, even if an entity went unread; with neither a model nor an
    // unread entity the result stays empty.
    if (!result.model && read.unread) {
        result.refusal = unreadText(read, text);
    }
    return result;
}

// A result of 0 also stands for a module that could not be had.
std::size_t transferStepOnly(const std::string& text)
{
    const detail::StepIo* io = detail::stepIo();
    return io != nullptr ? io->transfer(text) : 0;
}

} // namespace nkgeo::kit
