/*
 * Numbers the kinds of message box from 0 and gives each the text that toString finds for it in
 * the table.
 */
#pragma once
// The kinds of message box a script can show.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::api::ui {

enum class MessageBoxType : std::int32_t {
    info,
    warning,
    error,
    question,
};

// Keep one row per enumerator: the table is separate from the enum, so a new kind does not get a
// name by itself.
inline constexpr nkenum::Entry<MessageBoxType> messageBoxTypeNames[] = {
    { MessageBoxType::info, "info" },
    { MessageBoxType::warning, "warning" },
    { MessageBoxType::error, "error" },
    { MessageBoxType::question, "question" },
};

constexpr std::span<const nkenum::Entry<MessageBoxType>> enumEntries(MessageBoxType)
{
    return messageBoxTypeNames;
}
constexpr std::string_view toString(MessageBoxType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::api::ui
