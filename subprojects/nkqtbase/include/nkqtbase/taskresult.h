#pragma once
// What the receiver of an asynchronous task gets: the task's value, or the
// text of the failure that kept the task from giving one.

#include <nkcore/nkexception.h>

#include <optional>
#include <string>
#include <utility>

namespace nkqtbase {

template <class T> class TaskResult {
public:
    // Neither a value nor a failure text. Only there because Qt's futures
    // default-construct their results; a delivered result is never in it.
    TaskResult() = default;

    static TaskResult success(T value)
    {
        TaskResult result;
        result.m_value.emplace(std::move(value));
        return result;
    }

    static TaskResult failure(std::string error)
    {
        TaskResult result;
        result.m_error = std::move(error);
        return result;
    }

    bool hasValue() const noexcept { return m_value.has_value(); }

    // Throw NKexception with the failure text when there is no value, so a
    // receiver that wants only the value lets the failure go up its own way.
    const T& value() const&
    {
        requireValue();
        return *m_value;
    }
    T&& value() &&
    {
        requireValue();
        return std::move(*m_value);
    }

    // Empty when there is a value.
    const std::string& error() const noexcept { return m_error; }

private:
    void requireValue() const
    {
        if (!m_value) {
            throw NKexception(m_error);
        }
    }

    std::optional<T> m_value;
    std::string m_error;
};

} // namespace nkqtbase
