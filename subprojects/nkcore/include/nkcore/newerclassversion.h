#pragma once
// The refusal of a stored record written by a newer program: its class version
// is above the one this program reads. Readers that report a version problem
// apart from damaged data catch this type; to all others it is a failure of
// serialisation like any other.

#include <nkcore/nkexception.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace nkcore {

class NewerClassVersion : public NKCerealException {
public:
    // "unsupported version <version> of <type> (this program reads up to version <known>)"
    NewerClassVersion(std::string_view type, std::uint32_t version, std::uint32_t known)
        : NKCerealException("unsupported version " + std::to_string(version) + " of " + std::string(type)
            + " (this program reads up to version " + std::to_string(known) + ")")
        , m_type(type)
        , m_version(version)
        , m_known(known)
    {
    }
    ~NewerClassVersion() override;

    const std::string& type() const noexcept { return m_type; }
    // The version the data carry.
    std::uint32_t version() const noexcept { return m_version; }
    // The newest version this program reads.
    std::uint32_t known() const noexcept { return m_known; }

private:
    std::string m_type;
    std::uint32_t m_version;
    std::uint32_t m_known;
};

} // namespace nkcore
