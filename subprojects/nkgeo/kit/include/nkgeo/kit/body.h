#pragma once
// A body of the geometry kit: a shape (solid, shell, faces or a compound of
// them) together with the tolerance the system works with, which the kit's own
// per-vertex tolerances do not carry. The shape stays hidden behind this value.

#include <memory>

namespace nkgeo::kit {

class Body {
public:
    struct Impl;

    // An empty body (an empty compound) with tolerance 0.
    Body();
    // An empty body with the absolute value of the given tolerance.
    explicit Body(double tolerance);
    // Deep copies: no topology or geometry is shared, so either side may be
    // changed or meshed without touching the other.
    Body(const Body& other);
    Body& operator=(const Body& other);
    // A moved-from body may only be assigned or destroyed.
    Body(Body&& other) noexcept;
    Body& operator=(Body&& other) noexcept;
    ~Body();

    double tolerance() const;
    void setTolerance(double tolerance);

    Impl& impl() { return *m_impl; }
    const Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// True when no face of the body has a surface.
bool hasNoFaceSurface(const Body& body);
std::size_t faceCount(const Body& body);
// The numbers of distinct faces, edges and vertices (the kit's own index maps
// alone; a reference for the cost of the topology index).
std::size_t subShapeCount(const Body& body);

} // namespace nkgeo::kit
