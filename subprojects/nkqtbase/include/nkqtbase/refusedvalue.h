#pragma once
// A value of the right form that a record's own loading refuses (a path with
// a coordinate that is not a number). Its text says what the value is, so
// that a reader's message reads "field \"…\" is <text>".

#include <nkcore/nkexception.h>

namespace nkqtbase {

class RefusedValue : public NKCerealException {
public:
    using NKCerealException::NKCerealException;
    ~RefusedValue() override = default;
};

} // namespace nkqtbase
