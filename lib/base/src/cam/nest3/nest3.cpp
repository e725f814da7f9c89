#include <kelo/base/cam/nest3/nest3.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <algorithm>
#include <limits>

namespace kelo::cam::nest3 {

namespace {

struct Copy {
    std::size_t part = 0;
    nkgeo::Box3d box;
    double dx = 0., dy = 0., dz = 0.;
};

// Rows along x, rows stacked along y into layers, layers stacked along z.
struct Container {
    ResultBox result;
    double x = 0., y = 0., z = 0.;
    double rowDepth = 0., layerHeight = 0.;
};

bool place(Container& c, const Copy& copy, const nkgeo::Box3d& bin, double& px, double& py, double& pz)
{
    const double w = bin.upper[0] - bin.lower[0];
    const double d = bin.upper[1] - bin.lower[1];
    const double h = bin.upper[2] - bin.lower[2];
    if (c.x + copy.dx > w) {
        c.x = 0;
        c.y += c.rowDepth;
        c.rowDepth = 0;
    }
    if (c.y + copy.dy > d) {
        c.x = 0;
        c.y = 0;
        c.rowDepth = 0;
        c.z += c.layerHeight;
        c.layerHeight = 0;
    }
    if (c.z + copy.dz > h || c.x + copy.dx > w || c.y + copy.dy > d) {
        return false;
    }
    px = c.x;
    py = c.y;
    pz = c.z;
    c.x += copy.dx;
    c.rowDepth = std::max(c.rowDepth, copy.dy);
    c.layerHeight = std::max(c.layerHeight, copy.dz);
    return true;
}

} // namespace

std::vector<ResultBox> nest(const std::vector<InputPart>& parts, const InputBin& bin, std::int64_t timeLimitMs)
{
    if (timeLimitMs < 0) {
        throw NKexception("Invalid time limit for packing");
    }
    const double w = bin.box.upper[0] - bin.box.lower[0];
    const double d = bin.box.upper[1] - bin.box.lower[1];
    const double h = bin.box.upper[2] - bin.box.lower[2];
    std::vector<Copy> copies;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        if (!part.assembly || part.multiplicity <= 0) {
            continue;
        }
        Copy copy;
        copy.part = i;
        copy.box = nkgeo::d3::worldBoundingBox(*part.assembly);
        if (nkgeo::isEmpty(copy.box)) {
            continue;
        }
        copy.dx = copy.box.upper[0] - copy.box.lower[0];
        copy.dy = copy.box.upper[1] - copy.box.lower[1];
        copy.dz = copy.box.upper[2] - copy.box.lower[2];
        if (copy.dx > w || copy.dy > d || copy.dz > h || part.mass > bin.maxWeight) {
            throw NKexception("An instance does not fit into the packaging");
        }
        copies.insert(copies.end(), static_cast<std::size_t>(part.multiplicity), copy);
    }
    // Tall and large copies first: they set the layers the small ones fill.
    std::stable_sort(copies.begin(), copies.end(),
        [](const Copy& a, const Copy& b) { return a.dz != b.dz ? a.dz > b.dz : a.dx * a.dy > b.dx * b.dy; });
    std::vector<Container> containers;
    for (const auto& copy : copies) {
        const double mass = parts[copy.part].mass;
        double px = 0., py = 0., pz = 0.;
        Container* target = nullptr;
        for (auto& c : containers) {
            if (c.result.weight + mass <= bin.maxWeight && place(c, copy, bin.box, px, py, pz)) {
                target = &c;
                break;
            }
        }
        if (!target) {
            containers.emplace_back();
            target = &containers.back();
            target->result.assembly = nkgeo::d3::Assembly::create();
            if (!place(*target, copy, bin.box, px, py, pz)) {
                throw NKexception("An instance does not fit into the packaging");
            }
        }
        auto placed = nkgeo::d3::clone(*parts[copy.part].assembly, nullptr);
        placed->coordinateSystem.origin += nkgeo::Vector3d { bin.box.lower[0] + px - copy.box.lower[0],
            bin.box.lower[1] + py - copy.box.lower[1], bin.box.lower[2] + pz - copy.box.lower[2] };
        target->result.assembly->addSubAssembly(std::move(placed));
        target->result.weight += mass;
    }
    std::vector<ResultBox> result;
    result.reserve(containers.size());
    for (auto& c : containers) {
        result.push_back(std::move(c.result));
    }
    return result;
}

} // namespace kelo::cam::nest3
