#pragma once
// The shell's help command: ":help" prints the overview of the script API
// modules, ":help <topic>" one topic.

#include <kelo/scripting/scriptapihelp.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::cli {

using HelpEntries = std::vector<kelo::backend::ScriptApiHelpEntry>;

inline constexpr std::string_view helpCommand = ":help";

// The help text for a line that is a help command; nothing for any other line.
std::optional<std::string> helpCommandText(std::string_view line, std::string_view command, const HelpEntries& entries);

// One line per module topic with its brief, then how to ask for a topic.
std::string helpOverview(std::string_view command, const HelpEntries& entries);

} // namespace kelo::cli
