#pragma once
// Root of the system's own exception family. It deliberately has no standard
// library base: a handler for std::exception does not catch it.

#include <string>

class NKexception {
public:
    NKexception() = default;
    explicit NKexception(std::string message)
        : m_message(std::move(message))
    {
    }
    NKexception(const NKexception&) = default;
    NKexception(NKexception&&) noexcept = default;
    NKexception& operator=(const NKexception&) = default;
    NKexception& operator=(NKexception&&) noexcept = default;
    virtual ~NKexception();

    // Virtual, after the destructor; the classes of the family share this one.
    virtual const std::string& what() const noexcept { return m_message; }

private:
    std::string m_message;
};

// Failures of the value archives and of the persistent serialisation bindings.
class NKCerealException : public NKexception {
public:
    using NKexception::NKexception;
    ~NKCerealException() override;
};

namespace nkenum {
// A text that names no enumerator.
class BadString : public NKexception {
public:
    using NKexception::NKexception;
    ~BadString() override;
};
} // namespace nkenum

namespace nkgraph {
// A cycle where the graph must be acyclic.
class NotAcyclic : public NKexception {
public:
    using NKexception::NKexception;
    ~NotAcyclic() override;
};
} // namespace nkgraph
