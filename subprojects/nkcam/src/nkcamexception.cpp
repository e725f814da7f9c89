#include <nkcam/nkcamexception.h>

// The out-of-line destructor anchors the type information here.
nkcam::Exception::~Exception() = default;
