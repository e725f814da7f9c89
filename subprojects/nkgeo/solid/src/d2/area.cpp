/*
 * Holds a planar region as an optional kit body and leaves the geometric work on it to the kit.
 * Beside the body sits the text it was loaded from, which is written back on saving as long as the
 * body has not been handed out for change. An area without a body and one whose body has no faces
 * both count as empty operands, and the Boolean functions settle those cases before calling the
 * kit. Operands are consumed: their bodies are moved out, not copied.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/halfplanemeasure.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/bodytext.h>

#include <algorithm>
#include <cmath>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

namespace nkgeo::d2 {

Area::Area() = default;

// Makes a body at once, so body() is not null here, unlike after the default constructor; faces
// are added through it later.
Area::Area(double tolerance)
    : m_region(std::make_unique<Region>())
{
    m_region->brep.emplace(tolerance);
}

Area::Area(const Area& other)
{
    if (other.m_region) {
        m_region = std::make_unique<Region>();
        // A region can lack a body, as booleanOperation leaves its operand; the copy then lacks
        // one too.
        if (other.m_region->brep) {
            m_region->brep.emplace(*other.m_region->brep);
            m_region->text = other.m_region->text;
        }
    }
}

Area::Area(Area&& other) noexcept = default;

Area& Area::operator=(Area&& other) noexcept
{
    // Keeps the old region alive until the function ends, so it is destroyed only after the new
    // one is in place.
    std::unique_ptr<Region> previous = std::move(m_region);
    m_region = std::move(other.m_region);
    return *this;
}

Area::~Area() = default;

const kit::Body* Area::body() const
{
    return m_region && m_region->brep ? &*m_region->brep : nullptr;
}

kit::Body* Area::body()
{
    if (!m_region || !m_region->brep) {
        return nullptr;
    }
    // The caller may change the body, and save would then write the state from before the change.
    // Reading through the const overload keeps the text.
    m_region->text.clear();
    return &*m_region->brep;
}

bool Area::isEmptyOperand() const
{
    return body() == nullptr || kit::hasNoFaceSurface(*body());
}

double Area::tolerance() const
{
    return body() ? body()->tolerance() : 0.0;
}

void Area::transform(const CoordinateSystem2d& cs)
{
    if (kit::Body* b = body()) {
        // The matrix columns go in as the images of the x and y axes: a quarter turn to the left
        // gives (0, 1) and (-1, 0).
        const auto& m = cs.rotationMatrix;
        // The kit's status is not examined: a refused placement leaves the body as it was.
        (void)kit::transformInPlane(
            *b, Point2d(cs.origin.x(), cs.origin.y()), Vector2d { m(0, 0), m(1, 0) }, Vector2d { m(0, 1), m(1, 1) });
    }
}

Box2d Area::boundingBox() const
{
    const kit::Body* b = body();
    if (!b) {
        return Box2d::empty();
    }
    const Box3d box = kit::looseBox(*b);
    if (box.lower.x() > box.upper.x()) {
        return Box2d::empty();
    }
    // The loose box is drawn in by 2e-4 on each side. On a side shorter than 4e-4 the bounds swap
    // places, hence the sorting below: 0 to 1e-4 becomes 2e-4 and -1e-4, returned as -1e-4 to
    // 2e-4.
    const Point2d a(box.lower.x() + 2e-4, box.lower.y() + 2e-4);
    const Point2d c(box.upper.x() - 2e-4, box.upper.y() - 2e-4);
    return Box2d { Point2d(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
        Point2d(std::max(a.x(), c.x()), std::max(a.y(), c.y())) };
}

Box2d Area::tightBoundingBox() const
{
    const kit::Body* b = body();
    if (!b) {
        return Box2d::empty();
    }
    const Box3d box = kit::tightBox(*b);
    if (box.lower.x() > box.upper.x()) {
        return Box2d::empty();
    }
    return Box2d { Point2d(box.lower.x(), box.lower.y()), Point2d(box.upper.x(), box.upper.y()) };
}

void Area::save(std::ostream& os) const
{
    const kit::Body* b = body();
    if (!b) {
        return;
    }
    if (!m_region->text.empty()) {
        if (!(os << m_region->text)) {
            throw NKexception("Area could not be written");
        }
        return;
    }
    if (!kit::writeBodyText(os, *b)) {
        throw NKexception("Area could not be written");
    }
}

void Area::load(std::istream& is)
{
    if (!is.good()) {
        throw NKexception("Broken istream");
    }
    const std::string text { std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>() };
    // Blank input is what save leaves for an area without a body, so it loads as such an area
    // instead of failing.
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        m_region.reset();
        return;
    }
    auto read = kit::readBodyText(text);
    // Nothing has been assigned yet, so unreadable text leaves the former content in place.
    if (!read) {
        throw NKexception("Broken istream");
    }
    auto region = std::make_unique<Region>();
    region->brep.emplace(std::move(read->body));
    if (!read->trailingText) {
        region->text = text;
    }
    m_region = std::move(region);
    // The body that was read is already stored at this point, so a caller that catches the
    // exception finds it in the area, without kept text.
    if (read->trailingText) {
        throw NKexception("Stream contains invalid number of breps");
    }
}

// Types: 0 unites, 1 intersects, 2 subtracts other from this area, 3 merges while keeping the
// pieces. With this area empty, 0 and 3 take over the other region; with the other empty, only 1
// changes anything, by emptying this area.
void Area::booleanOperation(Area&& other, unsigned type, int mode)
{
    if (isEmptyOperand()) {
        if (type == 0 || type == 3) {
            m_region = std::move(other.m_region);
        }
        return;
    }
    if (other.isEmptyOperand()) {
        if (type == 1) {
            m_region.reset();
        }
        return;
    }
    // The mode is checked for its range and not used further; the empty cases above are settled
    // whatever its value.
    if (mode < 0 || mode > 2) {
        return;
    }
    kit::Body taken = std::move(*other.m_region->brep);
    other.m_region->brep.reset();
    other.m_region->text.clear();
    // The body is reached directly here and not through body(), so the kept text has to be cleared
    // by hand.
    m_region->text.clear();
    bool success = false;
    if (type <= 2) {
        const kit::BooleanType kinds[]
            = { kit::BooleanType::unite, kit::BooleanType::intersect, kit::BooleanType::subtract };
        success = kit::booleanOperation(*m_region->brep, std::move(taken), kinds[type]);
    } else if (type == 3) {
        // The kit's fourth kind: every piece of both, split where they meet.
        success = kit::mergeBodies(*m_region->brep, std::move(taken), kit::MergeKind::fuseKeepingPieces);
    }
    // A type above 3 also ends here, as no operation has set success. Both operands have lost
    // their bodies by the time of the throw.
    if (!success) {
        m_region.reset();
        throw NKexception("Boolean operation result != IW_SUCCESS");
    }
}

double Area::area() const
{
    return measureLeftOfLines(*this, {});
}

Area scale(double sx, double sy, Area area)
{
    if (kit::Body* b = area.body()) {
        (void)kit::scaleInPlane(*b, sx, sy);
    }
    return area;
}

Area intersection(Area a, Area b)
{
    Area other = std::move(b);
    a.booleanOperation(std::move(other), 1, 1);
    return a;
}

Area uniteAll(std::vector<Area> areas)
{
    std::vector<Area> operands;
    operands.reserve(areas.size());
    for (Area& area : areas) {
        if (!area.isEmptyOperand()) {
            operands.push_back(std::move(area));
        }
    }
    if (operands.empty()) {
        return {};
    }
    Area result = std::move(operands.front());
    // Two operands take the pairwise operation, three or more go to the kit in one call, and a
    // single one is returned as it is.
    if (operands.size() == 2) {
        result.booleanOperation(std::move(operands.back()), 0, 1);
        return result;
    }
    std::vector<kit::Body> others;
    others.reserve(operands.size() - 1);
    for (std::size_t i = 1; i < operands.size(); ++i) {
        others.push_back(std::move(*operands[i].body()));
    }
    if (!others.empty() && !kit::uniteAll(*result.body(), std::move(others))) {
        throw NKexception("Boolean operation result != IW_SUCCESS");
    }
    return result;
}

Area subtractAll(Area area, std::vector<Area> tools)
{
    std::vector<Area> operands;
    for (Area& tool : tools) {
        if (!tool.isEmptyOperand()) {
            operands.push_back(std::move(tool));
        }
    }
    // The tools are filtered first, so a list of nothing but empty tools returns the area
    // untouched.
    if (area.isEmptyOperand() || operands.empty()) {
        return area;
    }
    if (operands.size() == 1) {
        area.booleanOperation(std::move(operands.front()), 2, 1);
        return area;
    }
    std::vector<kit::Body> others;
    others.reserve(operands.size());
    for (Area& operand : operands) {
        others.push_back(std::move(*operand.body()));
    }
    if (!kit::subtractAll(*area.body(), std::move(others))) {
        throw NKexception("Boolean operation result != IW_SUCCESS");
    }
    return area;
}

} // namespace nkgeo::d2
