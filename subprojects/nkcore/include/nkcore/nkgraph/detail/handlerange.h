#pragma once
// Ranges over a Boost graph that hand out nkgraph handles instead of the
// graph's own descriptors.

#include <cstddef>
#include <iterator>
#include <utility>

namespace nkgraph::detail {

template <class Base, class Container> class HandleIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = decltype(Container::handle(*std::declval<Base>()));
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    HandleIterator() = default;
    explicit HandleIterator(Base base)
        : m_base(base)
    {
    }

    value_type operator*() const { return Container::handle(*m_base); }

    HandleIterator& operator++()
    {
        ++m_base;
        return *this;
    }
    HandleIterator operator++(int)
    {
        HandleIterator old = *this;
        ++m_base;
        return old;
    }

    friend bool operator==(const HandleIterator& a, const HandleIterator& b) { return a.m_base == b.m_base; }

private:
    Base m_base {};
};

// A begin and end pair over one list of the graph; valid while the graph is
// not edited.
template <class Base, class Container> class HandleRange {
public:
    using iterator = HandleIterator<Base, Container>;
    using value_type = typename iterator::value_type;

    HandleRange(Base first, Base last)
        : m_first(first)
        , m_last(last)
    {
    }
    template <class Pair>
    explicit HandleRange(const Pair& pair)
        : HandleRange(pair.first, pair.second)
    {
    }

    iterator begin() const { return iterator(m_first); }
    iterator end() const { return iterator(m_last); }
    bool empty() const { return m_first == m_last; }

    // Counted by stepping through the range: a view knows no count of its own.
    std::size_t size() const
    {
        std::size_t n = 0;
        for (Base it = m_first; it != m_last; ++it) {
            ++n;
        }
        return n;
    }

private:
    Base m_first;
    Base m_last;
};

} // namespace nkgraph::detail
