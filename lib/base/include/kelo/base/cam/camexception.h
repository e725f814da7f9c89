#pragma once
// Failures of the manufacturing (CAM) layer.

#include <nkcore/nkexception.h>

namespace kelo::cam {

class Exception : public NKexception {
public:
    using NKexception::NKexception;
    ~Exception() override;
};

} // namespace kelo::cam
