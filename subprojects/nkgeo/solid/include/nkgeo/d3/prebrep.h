#pragma once
// A body of an import turned into a Brep in stages, so that the expensive
// stages can run as separate tasks: convert and prepare the tessellation, mesh
// each face, then build the mesh and the Brep.

#include <nkgeo/d3/prepolybrep.h>
#include <nkgeo/kit/step.h>

#include <memory>
#include <sstream>

namespace nkgeo::d3 {

class Brep;
class BrepSharedData;

// The shared data of a translated body; null when it cannot be converted.
std::shared_ptr<BrepSharedData> convertTranslatedBody(const kit::StepPrototype& translated);

class PreBrep : public std::enable_shared_from_this<PreBrep> {
public:
    enum State { created = 0, converted = 1, prepared = 2, finished = 3 };

    // Shares the translated body with the other instances of its part. The
    // weight (the import gives the body's face count) only orders the work:
    // heavier bodies are started first.
    static std::shared_ptr<PreBrep> create(std::shared_ptr<const kit::StepPrototype> entry, int weight);

    void convertBody();
    void prepareTessellation();
    void convertAndPrepare();
    int tessellationFaceCount() const;
    void tessellateFace(unsigned int face);
    void finish();
    // Runs every stage still missing; empty when the body could not be converted.
    const std::shared_ptr<const Brep>& brep();

    State state() const { return m_state; }
    int weight() const { return m_weight; }
    const std::ostringstream& messages() const { return m_messages; }

protected:
    PreBrep(std::shared_ptr<const kit::StepPrototype> entry, int weight);

private:
    std::shared_ptr<const kit::StepPrototype> m_entry;
    int m_weight = 0;
    State m_state = created;
    std::shared_ptr<BrepSharedData> m_sharedData;
    std::ostringstream m_messages;
    std::unique_ptr<PrePolyBrep> m_prePolyBrep;
    std::shared_ptr<const Brep> m_result;
};

} // namespace nkgeo::d3
