#include <nkcad/nkcadexception.h>

// The out-of-line destructor anchors the type information here.
nkcad::Exception::~Exception() = default;
