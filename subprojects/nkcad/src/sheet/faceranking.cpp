/*
 * Sorts in place by moving each face left past the neighbours it must precede; ties keep their
 * input order, and lists shorter than two stay unchanged.
 */
#include "sheet/faceranking.h"

#include <cmath>

namespace nkcad {

void rankFaces(std::vector<RankedFace>& faces)
{
    const auto before = [](const RankedFace& a, const RankedFace& b) {
        const double d = a.area - b.area;
        return d > 1e-4 || (std::abs(d) <= 1e-4 && a.normalZ > b.normalZ);
    };
    for (std::size_t i = 1; i < faces.size(); ++i) {
        const RankedFace x = faces[i];
        std::size_t j = i;
        while (j > 0 && before(x, faces[j - 1])) {
            faces[j] = faces[j - 1];
            --j;
        }
        faces[j] = x;
    }
}

} // namespace nkcad
