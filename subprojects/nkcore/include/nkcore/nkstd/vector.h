#pragma once
// The program's vector type and a vector indexed by a strong id.

#include <cstddef>
#include <vector>

namespace nkstd {

template <class T, class Allocator = std::allocator<T>> using vector = std::vector<T, Allocator>;

// A vector whose elements are addressed by a strong id (see nkstrongtype.h)
// instead of a plain position.
template <class Id, class T> class IndexedVector {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    IndexedVector() = default;
    explicit IndexedVector(std::vector<T> values)
        : m_values(std::move(values))
    {
    }
    IndexedVector(std::size_t size, const T& value)
        : m_values(size, value)
    {
    }

    T& operator[](Id id) { return m_values[static_cast<std::size_t>(id.value())]; }
    const T& operator[](Id id) const { return m_values[static_cast<std::size_t>(id.value())]; }

    // Appends a value and returns its id.
    Id push_back(T value)
    {
        m_values.push_back(std::move(value));
        return Id(static_cast<typename Id::value_type>(m_values.size() - 1));
    }

    std::size_t size() const noexcept { return m_values.size(); }
    bool empty() const noexcept { return m_values.empty(); }
    void reserve(std::size_t n) { m_values.reserve(n); }
    void resize(std::size_t n) { m_values.resize(n); }
    void clear() noexcept { m_values.clear(); }

    iterator begin() noexcept { return m_values.begin(); }
    iterator end() noexcept { return m_values.end(); }
    const_iterator begin() const noexcept { return m_values.begin(); }
    const_iterator end() const noexcept { return m_values.end(); }

    const std::vector<T>& values() const noexcept { return m_values; }
    std::vector<T>& values() noexcept { return m_values; }

    bool operator==(const IndexedVector&) const = default;

private:
    std::vector<T> m_values;
};

} // namespace nkstd
