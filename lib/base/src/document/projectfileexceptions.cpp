#include <kelo/base/document/projectfileexceptions.h>

// Out-of-line destructors anchor the type information of each class here.
kelo::OutdatedStructureException::~OutdatedStructureException() = default;
kelo::UnsupportedVersionException::~UnsupportedVersionException() = default;
