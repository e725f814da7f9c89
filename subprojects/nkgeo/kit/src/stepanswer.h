#pragma once
// What the reading child sends back: the model in a line-oriented text whose
// bodies are checked body texts. Reading it trusts nothing: every count,
// index, number and body is checked, so a broken child cannot hand over a
// broken model.

#include <nkgeo/kit/step.h>

#include <optional>
#include <string>
#include <string_view>

namespace nkgeo::kit::detail {

// Empty when a body cannot be written.
std::string writeStepAnswer(const StepModel& model);

// nullopt for anything that is not a complete answer.
std::optional<StepModel> readStepAnswer(std::string_view answer);

} // namespace nkgeo::kit::detail
