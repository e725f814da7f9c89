#pragma once
// The value types of the GEO model: points, matrices and the tables parts are made of.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace TnGeo {

struct TcPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend bool operator==(const TcPoint&, const TcPoint&) = default;
};

// 16 values in the order the file lists them, four per row; the identity has 1 at 0, 5, 10, 15.
using TcMatrix = std::array<double, 16>;

// Point number to point; numbers are unique within a part or subpart.
using PointTable = std::map<std::int32_t, TcPoint>;

class TiElement;
class TiAttribute;
using ElementList = std::vector<std::shared_ptr<const TiElement>>;
// Attribute number to attribute.
using AttributeTable = std::map<std::int32_t, std::shared_ptr<const TiAttribute>>;

class TiContour;
class TiBending;
class TiPartCopy;
class TiSubpart;
class TiPart;

} // namespace TnGeo
