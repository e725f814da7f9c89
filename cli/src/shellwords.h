#pragma once
// Word boundaries of the shell's help topics and input lines.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelo::cli {

// Blank = + - / \ * ? " ' ` & < > ; | @ { ( [ ] ) } , — not the period, so a
// dotted topic is one word.
inline constexpr std::string_view wordBreakChars = " =+-/\\*?\"'`&<>;|@{([])},";

// The text after the last word-break character (the whole text when it has none).
std::string_view lastWord(std::string_view text);

// The text before the first word-break character: a function topic without
// its parameter list.
std::string_view cutAtWordBreak(std::string_view topic);

// Unicode characters of UTF-8 text, counted by their lead bytes.
std::size_t codePointCount(std::string_view text);

} // namespace kelo::cli
