#pragma once
// What the table storage holds of one table type.

#include <kelo/base/data/usertables/anytable.h>

#include <cstdint>
#include <variant>

namespace kelo::backend {

struct TableState {
    struct Absent { };
    // The store's current content for the type; format and version are the
    // numbers of the storage key it was read from.
    struct Current {
        rowapi::AnyTable table;
        std::int32_t format = 0;
        std::int32_t version = 0;
    };
    // Taken from a bulk reply and tied to no storage key.
    struct Fetched {
        rowapi::AnyTable table;
    };

    std::variant<Absent, Current, Fetched> state;

    bool isAbsent() const noexcept { return std::holds_alternative<Absent>(state); }
    bool isCurrent() const noexcept { return std::holds_alternative<Current>(state); }
    // The table of a current or fetched state; null when absent.
    const rowapi::AnyTable* table() const noexcept;
};

inline const rowapi::AnyTable* TableState::table() const noexcept
{
    if (const auto* current = std::get_if<Current>(&state)) {
        return &current->table;
    }
    if (const auto* fetched = std::get_if<Fetched>(&state)) {
        return &fetched->table;
    }
    return nullptr;
}

} // namespace kelo::backend
