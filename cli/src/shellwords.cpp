/*
 * Splits text at the shared word-break characters and counts its characters, keeping no state;
 * both cutting functions return views into the caller's text, which must outlive them.
 */
#include "shellwords.h"

namespace kelo::cli {

std::string_view lastWord(std::string_view text)
{
    const std::size_t breakAt = text.find_last_of(wordBreakChars);
    return breakAt == std::string_view::npos ? text : text.substr(breakAt + 1);
}

std::string_view cutAtWordBreak(std::string_view topic)
{
    return topic.substr(0, topic.find_first_of(wordBreakChars));
}

std::size_t codePointCount(std::string_view text)
{
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte counts as one character.
        i += lead < 0xC0U ? 1 : lead < 0xE0U ? 2 : lead < 0xF0U ? 3 : 4;
        ++count;
    }
    return count;
}

} // namespace kelo::cli
