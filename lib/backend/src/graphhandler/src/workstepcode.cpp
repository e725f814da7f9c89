/*
 * Runs one stage of finishing a body: 0 prepares it, 1 tessellates the given face, any other
 * number finishes it.
 */
#include <kelo/graphhandler/workstepcode.h>
#include <nkgeo/d3/prebrep.h>

namespace kelo::cam {

void WorkStepCode::finalizeBodyStage(nkgeo::d3::PreBrep& body, int stage, unsigned int face) const
{
    switch (stage) {
    case 0:
        body.convertAndPrepare();
        break;
    case 1:
        body.tessellateFace(face);
        break;
    default:
        body.finish();
        break;
    }
}

} // namespace kelo::cam
