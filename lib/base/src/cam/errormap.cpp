/*
 * Combines two reply state maps slot by slot, and holds the function that raises the out-of-range
 * error.
 */
#include <kelo/base/cam/errormap.h>
#include <nkcore/nkexception.h>

namespace kelo::cam::error {

void throwOutOfRange()
{
    throw NKexception("Out of range");
}

ReplyStateMap merge(ReplyStateMap left, const ReplyStateMap& right)
{
    // Expands to one call per slot index, so the return for an empty right slot ends that slot
    // only. Where both are set, the two values are merged in turn.
    auto each = [&]<std::size_t... K>(std::index_sequence<K...>)
    {
        (
            [&] {
                auto& l = std::get<K>(left.members);
                const auto& r = std::get<K>(right.members);
                if (!r) {
                    return;
                }
                if (!l) {
                    l = *r;
                } else {
                    l = merge(std::move(*l), *r);
                }
            }(),
            ...);
    };
    each(std::make_index_sequence<ReplyStateMap::count>());
    return left;
}

} // namespace kelo::cam::error
