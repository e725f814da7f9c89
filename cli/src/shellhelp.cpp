#include "shellhelp.h"

#include "shellwords.h"

#include <algorithm>

namespace kelo::cli {

namespace {

constexpr std::string_view blanks = " \t";
constexpr std::string_view noSuchTopic
    = "No help topic has that name: the topics are the modules below and the functions their help lists.\n";

std::string_view skipBlanks(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(blanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

} // namespace

std::string helpOverview(std::string_view command, const HelpEntries& entries)
{
    std::size_t width = 0;
    for (const auto& entry : entries) {
        if (entry.isModule) {
            width = std::max(width, codePointCount(entry.topic));
        }
    }
    std::string text;
    for (const auto& entry : entries) {
        if (!entry.isModule) {
            continue;
        }
        text += "  ";
        text += entry.topic;
        text.append(width - codePointCount(entry.topic) + 4, ' ');
        text += entry.brief;
        text += '\n';
    }
    text += "Type `";
    text += command;
    text += " <topic>` to get more detailed help on topic.\n";
    return text;
}

std::optional<std::string> helpCommandText(std::string_view line, std::string_view command, const HelpEntries& entries)
{
    const std::string_view rest = skipBlanks(line);
    if (rest.empty() || rest.substr(0, command.size()) != command) {
        return std::nullopt;
    }
    const std::string_view topic = skipBlanks(rest.substr(command.size()));
    if (topic.empty()) {
        return helpOverview(command, entries);
    }
    const auto found = std::find_if(
        entries.begin(), entries.end(), [topic](const auto& entry) { return cutAtWordBreak(entry.topic) == topic; });
    if (found != entries.end()) {
        return "\n" + found->topic + "\n\n" + found->brief + "\n" + found->text;
    }
    // The words "Unknown command" alone leave open whether the help command
    // itself was not understood: the next line says what is missing.
    return "Unknown command `" + std::string(topic) + "`.\n\n" + std::string(noSuchTopic)
        + helpOverview(command, entries);
}

} // namespace kelo::cli
