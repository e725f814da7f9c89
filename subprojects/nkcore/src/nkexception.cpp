#include <nkcore/nkexception.h>

// Out-of-line destructors anchor the type information of each class here.
NKexception::~NKexception() = default;
NKCerealException::~NKCerealException() = default;
kelo::OutdatedStructureException::~OutdatedStructureException() = default;
kelo::UnsupportedVersionException::~UnsupportedVersionException() = default;
kelo::cam::Exception::~Exception() = default;
nkcad::Exception::~Exception() = default;
nkenum::BadString::~BadString() = default;
nkgraph::NotAcyclic::~NotAcyclic() = default;
