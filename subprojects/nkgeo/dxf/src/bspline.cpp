#include "bspline.h"

namespace nkgeo::d2::dxf::detail {

std::vector<Point2d> sampleBspline(std::int32_t, const std::vector<Point3d>&, const std::vector<double>&, std::size_t)
{
    return {};
}

} // namespace nkgeo::d2::dxf::detail
