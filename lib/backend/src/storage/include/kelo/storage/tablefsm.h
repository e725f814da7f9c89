#pragma once
// A state machine driven by a transition table: the rows of the current state
// and the event's kind are tried in table order, the first whose guard holds is
// taken, the next state is stored before the action runs, and an event no row
// takes is dropped without effect.

#include <cstddef>
#include <span>
#include <type_traits>
#include <variant>

namespace kelo::backend {

template <class State, class Event, class Context> struct FsmRow {
    // The row's number in the machine's table; reported by process().
    int number;
    State from;
    // The index of the event's alternative in the Event variant.
    std::size_t event;
    // None: the row always holds.
    bool (*guard)(const Context&, const Event&);
    State to;
    // None: the row only changes the state.
    void (*action)(Context&, const Event&);
};

template <class State, class Event, class Context> class TableFsm {
public:
    using Row = FsmRow<State, Event, Context>;

    TableFsm(std::span<const Row> rows, State initial)
        : m_rows(rows)
        , m_state(initial)
    {
    }

    State state() const noexcept { return m_state; }

    // The number of the row taken, 0 when the event was dropped.
    int process(Context& context, const Event& event)
    {
        for (const Row& row : m_rows) {
            if (row.from != m_state || row.event != event.index()) {
                continue;
            }
            if (row.guard != nullptr && !row.guard(context, event)) {
                continue;
            }
            m_state = row.to;
            if (row.action != nullptr) {
                row.action(context, event);
            }
            return row.number;
        }
        return 0;
    }

private:
    std::span<const Row> m_rows;
    State m_state;
};

// The index of alternative E in the variant V.
template <class V, class E, std::size_t I = 0> constexpr std::size_t eventIndex()
{
    if constexpr (std::is_same_v<std::variant_alternative_t<I, V>, E>) {
        return I;
    } else {
        return eventIndex<V, E, I + 1>();
    }
}

} // namespace kelo::backend
