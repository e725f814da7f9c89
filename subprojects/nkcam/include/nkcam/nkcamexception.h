#pragma once
// Failures of the manufacturing layer.

#include <nkcore/nkexception.h>

namespace nkcam {

class Exception : public NKexception {
public:
    using NKexception::NKexception;
    ~Exception() override;
};

} // namespace nkcam
