#include <kelo/base/cam/camexception.h>

// The out-of-line destructor anchors the type information here.
kelo::cam::Exception::~Exception() = default;
