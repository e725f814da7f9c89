#pragma once
// Failures of the sheet-metal CAD layer.

#include <nkcore/nkexception.h>

namespace nkcad {

class Exception : public NKexception {
public:
    using NKexception::NKexception;
    ~Exception() override;
};

} // namespace nkcad
