#pragma once
// Completion and hints over the help topics, computed from the text of the
// input line up to the cursor.

#include "shellhelp.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::cli {

// Completions and hints start with the second character of a word.
inline constexpr std::size_t minWordLength = 2;

// Every topic that begins with the word before the cursor, in list order; a
// single one is cut before its parameter list. Empty for words shorter than
// minWordLength.
std::vector<std::string> completionCandidates(std::string_view textBeforeCursor, const HelpEntries& entries);

struct ShellHints {
    // The texts that would follow the cursor.
    std::vector<std::string> hints;
    // True when they are shown in the hint colour (one hint, or the common
    // beginning of all), false for the editor's default colour.
    bool unambiguous = false;
};

ShellHints shellHints(std::string_view textBeforeCursor, const HelpEntries& entries);

// The longest beginning that every text shares, byte by byte.
std::string commonPrefix(const std::vector<std::string>& texts);

} // namespace kelo::cli
