#pragma once
// The read-only list that a script method receives for a list argument.

#include <nkcore/nkstd/vector.h>

#include <cereal/types/vector.hpp>

#include <cstddef>
#include <utility>

namespace kelo::backend {

template <class T> class ApiReadonlyVector {
public:
    using value_type = T;
    using const_iterator = typename nkstd::vector<T>::const_iterator;

    ApiReadonlyVector() = default;
    explicit ApiReadonlyVector(nkstd::vector<T> values)
        : m_values(std::move(values))
    {
    }

    std::size_t size() const noexcept { return m_values.size(); }
    bool empty() const noexcept { return m_values.empty(); }
    const T& operator[](std::size_t index) const { return m_values[index]; }
    const_iterator begin() const noexcept { return m_values.begin(); }
    const_iterator end() const noexcept { return m_values.end(); }
    const nkstd::vector<T>& values() const noexcept { return m_values; }

    // The wrapper enters the argument's list first (its prologue), and the
    // wrapped vector then enters the element on top: so a list whose first
    // element is itself a list reads that inner list. Anything that is no
    // list fails (the script-API archive's size of a sequence refuses it).
    template <class Archive> void load(Archive& ar)
    {
        const int outerCount = ar.listSize();
        if (ar.enterList()) {
            ar(m_values);
            return;
        }
        m_values.resize(static_cast<std::size_t>(outerCount));
        for (T& value : m_values) {
            ar(value);
        }
    }

private:
    nkstd::vector<T> m_values;
};

} // namespace kelo::backend
