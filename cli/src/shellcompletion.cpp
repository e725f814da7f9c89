#include "shellcompletion.h"

#include "shellwords.h"

#include <algorithm>

namespace kelo::cli {

namespace {

std::vector<std::string> topicsStartingWith(std::string_view word, const HelpEntries& entries)
{
    std::vector<std::string> topics;
    if (word.size() < minWordLength) {
        return topics;
    }
    for (const auto& entry : entries) {
        if (std::string_view(entry.topic).substr(0, word.size()) == word) {
            topics.push_back(entry.topic);
        }
    }
    return topics;
}

} // namespace

std::string commonPrefix(const std::vector<std::string>& texts)
{
    if (texts.empty()) {
        return {};
    }
    std::size_t length = texts.front().size();
    for (const std::string& text : texts) {
        const auto [mismatch, _] = std::mismatch(texts.front().begin(),
            texts.front().begin() + static_cast<std::ptrdiff_t>(length), text.begin(), text.end());
        length = static_cast<std::size_t>(mismatch - texts.front().begin());
    }
    return texts.front().substr(0, length);
}

std::vector<std::string> completionCandidates(std::string_view textBeforeCursor, const HelpEntries& entries)
{
    std::vector<std::string> candidates = topicsStartingWith(lastWord(textBeforeCursor), entries);
    if (candidates.size() == 1) {
        candidates.front() = std::string(cutAtWordBreak(candidates.front()));
    }
    return candidates;
}

ShellHints shellHints(std::string_view textBeforeCursor, const HelpEntries& entries)
{
    const std::string_view word = lastWord(textBeforeCursor);
    std::vector<std::string> remainders = topicsStartingWith(word, entries);
    for (std::string& remainder : remainders) {
        remainder.erase(0, word.size());
    }
    if (remainders.size() <= 1) {
        return { remainders, !remainders.empty() };
    }
    std::string common = commonPrefix(remainders);
    if (!common.empty()) {
        return { { std::move(common) }, true };
    }
    return { std::move(remainders), false };
}

} // namespace kelo::cli
