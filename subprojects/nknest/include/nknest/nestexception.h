#pragma once
// Input that a nesting run refuses before it starts: a degenerate or
// non-finite boundary, non-finite coordinates or angles, a negative time limit,
// inconsistent counts.

#include <nkcore/nkexception.h>

namespace nknest {

class NestingInputError : public NKexception {
public:
    using NKexception::NKexception;
    ~NestingInputError() override;
};

} // namespace nknest
