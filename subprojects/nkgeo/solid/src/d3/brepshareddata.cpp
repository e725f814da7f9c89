/*
 * Holds a body's topology together with its mesh, mass values and boxes, each computed when first
 * asked for and then shared by all readers. A setter replaces such a computation with a finished
 * value, for instance one that was stored. Loading swaps in a new topology and keeps the text it
 * was read from, which saving then writes back unchanged. The mesh takes an extra path so that a
 * stopped run never leaves a broken result behind.
 */
#include <nkcore/deadline.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/prepolybrep.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/bodytext.h>
#include <nkgeo/kit/mesh.h>

#include <istream>
#include <iterator>
#include <typeinfo>

namespace nkgeo::d3 {
namespace {

// A deferred task runs once, in the thread that first calls get(), and an exception it throws is
// kept and rethrown to later callers.
template <class T, class F> std::shared_future<T> deferred(F&& f)
{
    return std::async(std::launch::deferred, std::forward<F>(f)).share();
}

template <class T> std::shared_future<T> stored(T value)
{
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future().share();
}

} // namespace

BrepSharedData::BrepSharedData()
    : BrepSharedData(std::make_unique<BrepTopology>(kit::Body(1e-4)))
{
}

// The tasks capture this, so the object must stay at its address. They read m_topology when they
// run: a topology brought in by load is seen only by results not yet computed.
BrepSharedData::BrepSharedData(std::unique_ptr<BrepTopology> topology)
    : m_topology(std::move(topology))
{
    polyBrep = deferred<PolyBrep>([this] {
        {
            // The lock covers only the hand-over and is released before any meshing starts.
            const std::lock_guard lock(m_meshAheadMutex);
            if (m_meshAhead) {
                PolyBrep mesh = std::move(*m_meshAhead);
                m_meshAhead.reset();
                return mesh;
            }
        }
        // The shared result is never the broken-off meshing of one run.
        const nkcore::ScopedRunStop unstoppable(nullptr);
        return computeMesh();
    });
    areaVolumeCentroid = deferred<AreaVolumeCentroid>([this] {
        const kit::MassValues values = kit::massValues(m_topology->iwBrep());
        return AreaVolumeCentroid { values.area, values.volume, values.centroid };
    });
    boundingBox = deferred<Box3d>([this] { return kit::looseBox(m_topology->iwBrep()); });
    tightBoundingBox = deferred<Box3d>([this] { return kit::tightBox(m_topology->iwBrep()); });
}

PolyBrep BrepSharedData::computeMesh() const
{
    const auto pre = PrePolyBrep::create(*this);
    const int faces = PrePolyBrep::faceCount(pre);
    nkcore::DeadlineCheck deadline(64);
    for (int f = 0; f < faces; ++f) {
        // Checked before each face, so a stop takes effect between faces and leaves by exception,
        // before a mesh is assembled.
        deadline();
        PrePolyBrep::faceMesh(pre, static_cast<unsigned int>(f));
    }
    return d3::polyBrep(pre);
}

const PolyBrep& BrepSharedData::mesh() const
{
    if (!polyBrep.valid()) {
        throw std::future_error(std::future_errc::no_state);
    }
    // Within a run the mesh is made here, where the run's stop ends it and
    // nothing is kept, and then handed to the shared computation.
    if (polyBrep.wait_for(std::chrono::seconds(0)) != std::future_status::ready && nkcore::currentRunStop()) {
        PolyBrep ahead = computeMesh();
        // Locked only after meshing, so two threads may both make a mesh; the first one stored is
        // kept.
        const std::lock_guard lock(m_meshAheadMutex);
        if (!m_meshAhead) {
            m_meshAhead = std::move(ahead);
        }
    }
    // Must be called without holding the mutex: the deferred task locks it too and would deadlock.
    const PolyBrep& mesh = polyBrep.get();
    const std::lock_guard lock(m_meshAheadMutex);
    // One made ahead while another thread's computation ran is not needed.
    m_meshAhead.reset();
    return mesh;
}

// A computation that never ran is discarded without running.
BrepSharedData::~BrepSharedData() = default;

// Replacing the future is not synchronised with readers, so set values before other threads use
// this object.
void BrepSharedData::setPolyBrep(PolyBrep mesh)
{
    polyBrep = stored(std::move(mesh));
}

void BrepSharedData::setAreaVolumeCentroid(const AreaVolumeCentroid& values)
{
    areaVolumeCentroid = stored(values);
}

void BrepSharedData::setBoundingBox(const Box3d& box)
{
    boundingBox = stored(box);
}

void BrepSharedData::setTightBoundingBox(const Box3d& box)
{
    tightBoundingBox = stored(box);
}

bool BrepSharedData::save(std::ostream& os) const
{
    if (!m_text.empty()) {
        os << m_text;
        return static_cast<bool>(os);
    }
    return kit::writeBodyText(os, m_topology->iwBrep(), m_topology->kitFaceColors);
}

bool BrepSharedData::load(std::istream& is)
{
    std::string text { std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>() };
    auto read = kit::readBodyText(text);
    // Text left over after the body makes the whole input invalid.
    if (!read || read->trailingText) {
        return false;
    }
    try {
        auto topology = std::make_unique<BrepTopology>(std::move(read->body));
        // Colours that do not match the face count are dropped, and the load still succeeds.
        if (read->faceColors.size() == topology->faceCount) {
            topology->kitFaceColors = std::move(read->faceColors);
        }
        // Members change only once the topology has been built, so a failed load leaves the old
        // body in place. BrepTopology throws std::bad_typeid for a face without loops or surface.
        m_topology = std::move(topology);
        m_text = std::move(text);
        return true;
    } catch (const std::bad_typeid&) {
        return false;
    }
}

std::shared_ptr<BrepSharedData> detail::sharedDataFromText(const std::string& text)
{
    auto data = std::make_shared<BrepSharedData>();
    std::istringstream is(text);
    if (!data->load(is)) {
        throw NKCerealException("");
    }
    return data;
}

void BrepSharedData::checkStoredMesh(const PolyBrep& mesh) const
{
    // Edges must match exactly, while the face list may be shorter: polyFaceArea counts missing
    // faces as 0.
    if (mesh.polyEdges.size() != m_topology->edgeCount
        || mesh.faceDescriptorToPolyTriangleDescriptors.size() > m_topology->faceCount) {
        throw NKCerealException("the stored mesh does not fit its body");
    }
}

} // namespace nkgeo::d3
