#pragma once
// Project file headers whose stored class version this program cannot read.

#include <nkcore/nkexception.h>

namespace kelo {

// The stored class version of a project file header is 0.
class OutdatedStructureException : public NKCerealException {
public:
    using NKCerealException::NKCerealException;
    ~OutdatedStructureException() override;
};

// The stored class version of a project file header is neither 0 nor 1.
class UnsupportedVersionException : public NKCerealException {
public:
    using NKCerealException::NKCerealException;
    ~UnsupportedVersionException() override;
};

} // namespace kelo
