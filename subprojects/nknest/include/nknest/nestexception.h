#pragma once
// Input that a nesting run refuses before it starts: a degenerate or
// non-finite boundary, non-finite coordinates or angles, a negative time limit,
// inconsistent counts, parts whose Minkowski sums cross themselves beyond the
// settings' maxSumCrossings, more part copies on one sheet than its
// maxSheetInstances.

#include <nkcore/nkexception.h>

namespace nknest {

class NestingInputError : public NKexception {
public:
    using NKexception::NKexception;
    ~NestingInputError() override;
};

// The refusal of a sum of the parts beyond the settings' maxSumCrossings.
class SumRefusedError : public NestingInputError {
public:
    using NestingInputError::NestingInputError;
    ~SumRefusedError() override;
};

// The refusal of parts of which one sheet would hold more copies than the
// settings' maxSheetInstances.
class InstanceCountRefusedError : public NestingInputError {
public:
    using NestingInputError::NestingInputError;
    ~InstanceCountRefusedError() override;
};

} // namespace nknest
