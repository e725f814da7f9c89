/*
 * Copies each face's loops and turns round those of faces that look down, leaving the body itself
 * unchanged.
 */
#include "d2/arealoops.h"

#include <algorithm>

namespace nkgeo::d2::detail {

std::vector<std::vector<kit::Loop>> loopsAboutZ(const kit::IndexedBody& body)
{
    const auto& faces = body.topology().faces;
    std::vector<std::vector<kit::Loop>> out;
    out.reserve(faces.size());
    for (std::uint32_t f = 0; f < faces.size(); ++f) {
        std::vector<kit::Loop> loops = faces[f].loops;
        const Box2d uv = kit::faceParameterBox(body, f);
        // The normal is taken at the middle of the parameter box; a face with an empty box keeps
        // its loops as they are.
        const bool down = !isEmpty(uv)
            && kit::faceNormal(body, f, 0.5 * (uv.lower.x() + uv.upper.x()), 0.5 * (uv.lower.y() + uv.upper.y())).z()
                < 0.0;
        if (down) {
            for (auto& loop : loops) {
                std::reverse(loop.coedges.begin(), loop.coedges.end());
                for (auto& c : loop.coedges) {
                    c.forward = !c.forward;
                }
            }
        }
        out.push_back(std::move(loops));
    }
    return out;
}

} // namespace nkgeo::d2::detail
