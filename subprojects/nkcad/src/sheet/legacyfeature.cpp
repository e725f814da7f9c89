// The legacy records, their names for polymorphic reading and their
// conversion. The registrations live here beside the reader of old parts, so
// that every program that reads parts links them.
#include <nkcad/sheet/legacyconversion.h>

// The archive kinds the records are registered for: portable binary (project
// files), binary and XML (stored part data). They must come before the
// registrations, which bind to the archives included so far.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/portable_binary.hpp>
#include <cereal/archives/xml.hpp>
#include <cereal/types/polymorphic.hpp>

#include <unordered_set>
#include <utility>

// The names are those older writers gave the records, spelled like today's
// element types; in a stored pointer they always mean the legacy records.
CEREAL_REGISTER_TYPE_WITH_NAME(nkcad::LegacySheet, "nkcad::Sheet")
CEREAL_REGISTER_TYPE_WITH_NAME(nkcad::LegacyBeading, "nkcad::Beading")
CEREAL_REGISTER_TYPE_WITH_NAME(nkcad::LegacyProtrusion, "nkcad::Protrusion")
CEREAL_REGISTER_POLYMORPHIC_RELATION(nkcad::LegacyFeature, nkcad::LegacySheet)
CEREAL_REGISTER_POLYMORPHIC_RELATION(nkcad::LegacyFeature, nkcad::LegacyBeading)
CEREAL_REGISTER_POLYMORPHIC_RELATION(nkcad::LegacyFeature, nkcad::LegacyProtrusion)
CEREAL_REGISTER_DYNAMIC_INIT(nkcad_legacy_sheet)
CEREAL_REGISTER_DYNAMIC_INIT(nkcad_legacy_beading)
CEREAL_REGISTER_DYNAMIC_INIT(nkcad_legacy_protrusion)

namespace nkcad {

namespace {

const char* const legacyFailure
    = "Loading LegacyFeature failed.\n"
      "This might be reached in case a moved-from std::shared_ptr should be deserialized more than once:\n"
      "Currently the assumption is made that each LegacyFeature is not actually shared and loaded exactly once.  "
      "Consequentially the `LegacyFeature`s are loaded as std::shared_ptr to non-`const` to allow for moving of "
      "underlying data.  If the a pointer to the same managed LegacyFeature is deserialized more than once then "
      "this assumption does not hold any more and deserialization should be reworked in a way that preserve the "
      "original `const`-ness of each `LegacyFeature`.";

// The legacy records read by the part reader running on this thread; null
// while none runs.
std::unordered_set<const LegacyFeature*>*& recordsRead()
{
    thread_local std::unordered_set<const LegacyFeature*>* records = nullptr;
    return records;
}

} // namespace

void detail::noteLegacyRecordRead(const LegacyFeature* record)
{
    if (auto* records = recordsRead()) {
        records->insert(record);
    }
}

LegacyFeature::~LegacyFeature() = default;

Sheet::Sheet(LegacySheet&& legacy)
    : brep(std::move(legacy.brep))
    , surfaceRelations(std::move(legacy.surfaceRelations))
    , thickness(legacy.thickness)
    , surfaceGraph(std::move(legacy.surfaceGraph))
    , lowerSurfaceGraph(std::move(legacy.lowerSurfaceGraph))
    , faceDistances(std::move(legacy.faceDistances))
{
}

Protrusion protrusionFromLegacy(LegacyProtrusion&& legacy)
{
    return Protrusion { legacy.vertex, std::move(legacy.protrusionGraph_), legacy.upperSurfaceGraphFlag ? 1 : 0 };
}

Beading beadingFromLegacy(LegacyBeading&& legacy)
{
    return Beading { protrusionFromLegacy(std::move(legacy.upperProtrusion)),
        protrusionFromLegacy(std::move(legacy.lowerProtrusion)) };
}

nkstd::vector<PartElement> convertLegacyFeatures(const nkstd::vector<std::shared_ptr<LegacyFeature>>& features)
{
    nkstd::vector<PartElement> elements;
    elements.reserve(features.size());
    // A record listed twice would be converted from its moved-from remains.
    std::unordered_set<const LegacyFeature*> seen;
    for (const auto& feature : features) {
        if (!feature || !seen.insert(feature.get()).second) {
            throw NKCerealException(legacyFailure);
        }
        if (auto* sheet = dynamic_cast<LegacySheet*>(feature.get())) {
            elements.emplace_back(std::in_place_index<0>, std::move(*sheet));
        } else if (auto* protrusion = dynamic_cast<LegacyProtrusion*>(feature.get())) {
            elements.emplace_back(std::in_place_index<1>, protrusionFromLegacy(std::move(*protrusion)));
        } else if (auto* beading = dynamic_cast<LegacyBeading*>(feature.get())) {
            elements.emplace_back(std::in_place_index<2>, beadingFromLegacy(std::move(*beading)));
        } else {
            throw NKCerealException(legacyFailure);
        }
    }
    return elements;
}

nkstd::vector<PartElement> loadLegacyFeatures(cereal::PortableBinaryInputArchive& archive)
{
    // A stored reference may name any object read before, of any type; the
    // archive cannot tell. Only records read by this part count as features.
    std::unordered_set<const LegacyFeature*> records;
    struct Collecting {
        std::unordered_set<const LegacyFeature*>* previous;
        explicit Collecting(std::unordered_set<const LegacyFeature*>* now)
            : previous(std::exchange(recordsRead(), now))
        {
        }
        ~Collecting() { recordsRead() = previous; }
    };
    nkstd::vector<std::shared_ptr<LegacyFeature>> features;
    {
        const Collecting collecting(&records);
        const auto count = nkgeo::stored::loadCount(archive);
        nkgeo::stored::loadEach(features, count, [&] {
            features.emplace_back();
            archive(features.back());
        });
    }
    for (const auto& feature : features) {
        if (feature && !records.count(feature.get())) {
            throw NKCerealException(legacyFailure);
        }
    }
    return convertLegacyFeatures(features);
}

} // namespace nkcad
