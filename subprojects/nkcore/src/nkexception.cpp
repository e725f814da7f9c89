#include <nkcore/newerclassversion.h>
#include <nkcore/nkexception.h>

// Out-of-line destructors anchor the type information of each class here.
NKexception::~NKexception() = default;
NKCerealException::~NKCerealException() = default;
nkenum::BadString::~BadString() = default;
nkgraph::NotAcyclic::~NotAcyclic() = default;
nkcore::NewerClassVersion::~NewerClassVersion() = default;
