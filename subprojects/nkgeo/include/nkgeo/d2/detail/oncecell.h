#pragma once
// A value computed once, in the first thread that asks; other askers block
// until it is ready. A failure is stored and thrown again to every asker.

#include <exception>
#include <mutex>
#include <optional>

namespace nkgeo::d2::detail {

template <class T> class OnceCell {
public:
    template <class Compute> const T& get(Compute&& compute) const
    {
        std::call_once(m_once, [&] {
            // call_once would let the next asker retry after a throw: keep the failure instead.
            try {
                m_value.emplace(compute());
            } catch (...) {
                m_error = std::current_exception();
            }
        });
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return *m_value;
    }

private:
    mutable std::once_flag m_once;
    mutable std::optional<T> m_value;
    mutable std::exception_ptr m_error;
};

} // namespace nkgeo::d2::detail
