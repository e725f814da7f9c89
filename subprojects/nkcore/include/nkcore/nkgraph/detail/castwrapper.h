#pragma once
// Adapts a filter to the descriptors of one Boost graph, as the predicate of a
// filtered_graph.

namespace nkgraph::detail {

// Refers to the filter instead of copying it: the filter belongs to the view,
// which never moves, and every iterator over the view carries a predicate.
template <class Filter, class Container> class CastWrapper {
public:
    CastWrapper() = default;
    explicit CastWrapper(const Filter* filter) noexcept
        : m_filter(filter)
    {
    }

    template <class Descriptor> bool operator()(const Descriptor& descriptor) const
    {
        return (*m_filter)(Container::handle(descriptor));
    }

private:
    const Filter* m_filter = nullptr;
};

} // namespace nkgraph::detail
