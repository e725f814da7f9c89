#pragma once
// A text that names no enumerator of the enum a value archive reads. Its
// message is the archive's own; found() says what the value is and every name
// it could have been ("\"Sheet\", which is not one of its names: \"sheet\",
// ..."), so that a reader's message reads "field \"…\" is <found>".

#include <nkcore/nkenum/nkenum.h>
#include <nkcore/nkexception.h>

#include <string>
#include <utility>

namespace nkqtbase {

class UnknownEnumName : public NKCerealException {
public:
    explicit UnknownEnumName(std::string found)
        : NKCerealException("Error loading NKenum: bad string")
        , m_found(std::move(found))
    {
    }
    ~UnknownEnumName() override = default;

    const std::string& found() const noexcept { return m_found; }

private:
    std::string m_found;
};

template <nkenum::Named E> UnknownEnumName unknownEnumName(const std::string& text)
{
    std::string names;
    for (const auto& entry : nkenum::entries<E>()) {
        names += names.empty() ? "\"" : ", \"";
        names += entry.name;
        names += '"';
    }
    return UnknownEnumName('"' + text + "\", which is not one of its names: " + names);
}

} // namespace nkqtbase
