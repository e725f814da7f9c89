/*
 * Takes one STEP prototype through conversion, preparation, tessellation face by face and
 * completion. A caller can run the steps singly, in that order, or just ask brep() for the result,
 * which runs those still due according to m_state. A failed conversion still advances the state
 * and ends in a null result with a message.
 */
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/prebrep.h>

#include <spdlog/spdlog.h>

#include <typeinfo>

namespace nkgeo::d3 {
namespace {

// Gives std::make_shared a public constructor to call, which passes its arguments on to PreBrep.
struct PreBrepEnabler : PreBrep {
    PreBrepEnabler(std::shared_ptr<const kit::StepPrototype> entry, int weight)
        : PreBrep(std::move(entry), weight)
    {
    }
};

} // namespace

std::shared_ptr<BrepSharedData> convertTranslatedBody(const kit::StepPrototype& translated)
{
    if (!translated.body) {
        return nullptr;
    }
    try {
        auto topology = std::make_unique<BrepTopology>(*translated.body);
        // Colours are matched to faces by position, so a list of a different length is left out
        // entirely.
        if (translated.faceColors.size() == topology->faceCount) {
            topology->kitFaceColors = translated.faceColors;
        }
        return std::make_shared<BrepSharedData>(std::move(topology));
    } catch (const std::bad_typeid&) {
        // A face without surface or without loops: the body cannot be indexed.
        return nullptr;
    }
}

PreBrep::PreBrep(std::shared_ptr<const kit::StepPrototype> entry, int weight)
    : m_entry(std::move(entry))
    , m_weight(weight)
{
}

std::shared_ptr<PreBrep> PreBrep::create(std::shared_ptr<const kit::StepPrototype> entry, int weight)
{
    return std::make_shared<PreBrepEnabler>(std::move(entry), weight);
}

void PreBrep::convertBody()
{
    m_sharedData = m_entry ? convertTranslatedBody(*m_entry) : nullptr;
    if (!m_sharedData) {
        m_messages << "The body could not be converted.\n";
    }
    m_state = converted;
}

void PreBrep::prepareTessellation()
{
    if (m_sharedData) {
        m_prePolyBrep = PrePolyBrep::create(*m_sharedData);
    }
    m_state = prepared;
}

void PreBrep::convertAndPrepare()
{
    convertBody();
    prepareTessellation();
}

int PreBrep::tessellationFaceCount() const
{
    return PrePolyBrep::faceCount(m_prePolyBrep);
}

void PreBrep::tessellateFace(unsigned int face)
{
    if (static_cast<int>(face) < tessellationFaceCount()) {
        PrePolyBrep::faceMesh(m_prePolyBrep, face);
    }
}

void PreBrep::finish()
{
    if (m_sharedData) {
        // The mesh has to be set before the shared data is moved into the Brep. If only the
        // tessellation failed, the result is a Brep with an empty mesh.
        m_sharedData->setPolyBrep(m_prePolyBrep ? polyBrep(m_prePolyBrep) : PolyBrep {});
        m_prePolyBrep.reset();
        m_result = Brep::create(std::move(m_sharedData));
        m_sharedData.reset();
    }
    m_state = finished;
}

const std::shared_ptr<const Brep>& PreBrep::brep()
{
    // Separate ifs, not else branches: each step advances m_state, so a fresh object passes
    // through all three in one call. After a failure the state is finished too, and later calls
    // return null without another attempt.
    if (m_state == created) {
        convertBody();
    }
    if (m_state == converted) {
        prepareTessellation();
    }
    if (m_state == prepared) {
        const int faces = tessellationFaceCount();
        for (int f = 0; f < faces; ++f) {
            tessellateFace(static_cast<unsigned int>(f));
        }
        finish();
    }
    return m_result;
}

} // namespace nkgeo::d3
