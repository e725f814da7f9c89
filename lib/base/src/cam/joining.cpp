/*
 * Two steps are equal when comment, camera orientation and entries all compare equal.
 */
#include <kelo/base/cam/joining.h>

namespace kelo::cam::joining {

bool operator==(const JoiningStep& a, const JoiningStep& b)
{
    return a.comment == b.comment && a.cameraOrientation == b.cameraOrientation && a.entries == b.entries;
}

} // namespace kelo::cam::joining
