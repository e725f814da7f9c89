#pragma once
// The command-line state machine: two orthogonal regions driven by one
// transition table. Region 1 carries the run from start-up through the table
// storage and the configuration script into one mode and on to the end;
// region 2 counts background tasks.
//
// Processing an event: region 1, then region 2; in a region the rows of the
// current state and event are tried in table order and the first whose guard
// holds fires; the new state is recorded before the row's action runs; then
// completion rows (rows without an event) are tried, region 1 first, until
// none fires. Events without a row are dropped.

#include "clifsmactions.h"
#include "clifsmdata.h"
#include "clifsmevents.h"

#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace kelo::cli {

struct CliFsmContext {
    CliFsmActions& actions;
    CliFsmData& data;
};

struct CliFsmRow {
    CliState source;
    // The index of the event's alternative in CliEvent; -1 for a completion row.
    int event;
    // Holds when null.
    bool (*guard)(CliFsmContext& context, const CliEvent& event);
    void (*action)(CliFsmContext& context, CliEvent& event);
    // Nothing: an internal row, the state stays.
    std::optional<CliState> target;
};

class CliFsmImplT {
public:
    // Starts in Init and BackgroundThreadCount. `initial` sets region 1 to
    // another state; tests use it to reach every row.
    explicit CliFsmImplT(CliFsmActions& actions, CliState initial = CliState::Init);

    void process(CliEvent event);

    CliState state() const noexcept { return m_region1; }
    CliState region2State() const noexcept { return m_region2; }
    CliFsmData& data() noexcept { return m_data; }
    const CliFsmData& data() const noexcept { return m_data; }

    static const std::vector<CliFsmRow>& transitionTable();

private:
    bool offer(CliState& region, int eventIndex, CliEvent& event);
    void processCompletions();

    CliFsmActions& m_actions;
    CliFsmData m_data;
    CliState m_region1;
    CliState m_region2 = CliState::BackgroundThreadCount;
};

namespace detail {
template <class T, class Variant> struct VariantIndex;
template <class T, class... Ts> struct VariantIndex<T, std::variant<Ts...>> {
    static constexpr int value = [] {
        int index = 0;
        // Stops at the first match.
        static_cast<void>(((std::is_same_v<T, Ts> ? false : (++index, true)) && ...));
        return index;
    }();
};
} // namespace detail

// The index of an event type in CliEvent.
template <class Event> inline constexpr int cliEventIndex = detail::VariantIndex<Event, CliEvent>::value;

} // namespace kelo::cli
