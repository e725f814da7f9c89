#include <kelo/base/cam/stored/flatrepresentationrebuild.h>
#include <nkcore/nkexception.h>

namespace kelo::cam {

// The layered flat builder of the bending steps is not in this program yet;
// until it is, such files fail to read with a status instead of carrying a
// representation that does not belong to their bend graph.
TwoDimRepresentation rebuiltTwoDimRepresentation(const nkcad::bendgraph::BendGraph&, std::optional<double>, bool)
{
    throw NKCerealException("Flat representations of older files cannot be rebuilt yet");
}

} // namespace kelo::cam
