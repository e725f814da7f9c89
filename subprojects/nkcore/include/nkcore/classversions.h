#pragma once
// The class versions this program writes: one table for every stored or
// script-facing record that carries a class version. A declaration beside its
// type takes its number from here through NK_CLASS_VERSION, so the number is
// written down once; a name missing from the table does not compile.
// Readers accept every version up to the one listed and refuse newer ones.

#include <nkcore/newerclassversion.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace nkcore {

struct ClassVersion {
    // The type as spelled in its declaration (fully qualified).
    std::string_view type;
    std::uint32_t version;
};

inline constexpr std::array classVersions {
    // Graph templates.
    ClassVersion { "nkgraph::Edge", 1 },
    ClassVersion { "nkgraph::Arc", 1 },
    // Plane and spatial geometry.
    ClassVersion { "nkgeo::CoordinateSystem2d", 1 },
    ClassVersion { "nkgeo::CoordinateSystem3d", 1 },
    ClassVersion { "nkgeo::d2::Segment", 1 },
    ClassVersion { "nkgeo::d2::Layer", 0 },
    ClassVersion { "nkgeo::d2::Layered", 0 },
    ClassVersion { "nkgeo::d3::graph::EdgeBlock", 0 },
    ClassVersion { "nkgeo::d3::graph::NodeBlock", 0 },
    // Bodies, meshes and assemblies.
    ClassVersion { "nkgeo::d3::Brep", 4 },
    ClassVersion { "nkgeo::d3::detail::LegacyAvc", 0 },
    ClassVersion { "nkgeo::d3::BrepSharedData", 0 },
    ClassVersion { "nkgeo::d3::PolyBrep", 3 },
    ClassVersion { "nkgeo::d3::PolyTriangle", 1 },
    ClassVersion { "nkgeo::d3::Assembly", 1 },
    ClassVersion { "nkgeo::d3::graph::FaceGraph", 0 },
    // Sheet-metal parts and their legacy model.
    ClassVersion { "nkcad::Part", 1 },
    ClassVersion { "nkcad::Sheet", 0 },
    ClassVersion { "nkcad::Beading", 0 },
    ClassVersion { "nkcad::Pocket", 0 },
    ClassVersion { "nkcad::Protrusion", 0 },
    ClassVersion { "nkcad::Countersinking", 0 },
    ClassVersion { "nkcad::CircularTube", 0 },
    ClassVersion { "nkcad::LegacySheet", 1 },
    // Bend graphs.
    ClassVersion { "nkcad::ProjectedFeature", 0 },
    ClassVersion { "nkcad::bendgraph::detail::VersionedArea", 0 },
    ClassVersion { "nkcad::bendgraph::VertexData", 0 },
    ClassVersion { "nkcad::bendgraph::BendDataStandard", 0 },
    ClassVersion { "nkcad::bendgraph::VertexBendData", 0 },
    ClassVersion { "nkcad::bendgraph::Bend", 0 },
    ClassVersion { "nkcad::bendgraph::BendGraphData", 1 },
    ClassVersion { "nkcad::bendgraph::BendGraph", 0 },
    ClassVersion { "nkcad::bendgraph::LegacyBendGraph", 0 },
    ClassVersion { "nkcad::bendgraph::DeductionBendGraph", 2 },
    // Project file: header, graph, nodes.
    ClassVersion { "kelo::FileHeader", 1 },
    ClassVersion { "kelo::storedgraph::StoredGraphData", 3 },
    ClassVersion { "kelo::storedgraph::StoredGraph", 0 },
    ClassVersion { "kelo::storedgraph::StoredArcData", 0 },
    ClassVersion { "kelo::storedgraph::StoredIndividualSource", 0 },
    ClassVersion { "kelo::GraphNode", 0 },
    ClassVersion { "kelo::GraphNodeContent", 9 },
    ClassVersion { "kelo::ArticleAttributes", 1 },
    ClassVersion { "kelo::storednode::StoredAttributes", 0 },
    ClassVersion { "kelo::storednode::StoredInitialAttributes", 2 },
    ClassVersion { "kelo::storednode::StoredImportAttributes", 0 },
    ClassVersion { "kelo::storednode::LegacyAttachment", 1 },
    ClassVersion { "kelo::storednode::LegacyFlags<14>", 0 },
    ClassVersion { "kelo::storednode::LegacyFlags<11>", 0 },
    // Reply-state indicators: the outer map over the work-step types, then one
    // map per work-step type whose version is its number of indicators.
    ClassVersion { "kelo::storednode::StoredReplyStateMap", 11 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<0>>", 1 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<1>>", 2 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<2>>", 4 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<3>>", 1 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<4>>", 2 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<5>>", 5 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<6>>", 1 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<7>>", 1 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<8>>", 3 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<9>>", 1 },
    ClassVersion { "kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<10>>", 1 },
    // Work steps and their data.
    ClassVersion { "kelo::cam::WorkStep", 3 },
    ClassVersion { "kelo::cam::CreateWorkStepOptions", 3 },
    ClassVersion { "kelo::cam::storedstep::StoredInternalDetails", 2 },
    ClassVersion { "kelo::cam::storedstep::StoredTwoDimInput", 0 },
    ClassVersion { "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::sheet>", 5 },
    ClassVersion { "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::tubeCutting>", 0 },
    ClassVersion { "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::sheetBending>", 2 },
    ClassVersion { "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::packaging>", 1 },
    ClassVersion { "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::transform>", 0 },
    ClassVersion { "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::tube>", 0 },
    ClassVersion { "kelo::cam::storedcontent::StoredRectangularShape", 0 },
    ClassVersion { "kelo::cam::storedcontent::StoredCircularShape", 0 },
    ClassVersion { "kelo::cam::storedcontent::StoredSetColor", 0 },
    ClassVersion { "kelo::cam::storedcontent::StoredTubeNestingResult", 0 },
    ClassVersion { "kelo::cam::storedcontent::StoredTubeNesting", 0 },
    ClassVersion { "kelo::cam::storedcontent::LegacyNestingInformation", 0 },
    ClassVersion { "kelo::cam::storedcontent::LegacyNestorConfiguration", 0 },
    ClassVersion { "kelo::cam::TwoDimRepresentation", 6 },
    ClassVersion { "kelo::cam::NestingResult", 1 },
    ClassVersion { "kelo::cam::storedrep::StoredMultiPart", 3 },
    ClassVersion { "kelo::cam::storedrep::StoredPart", 1 },
    ClassVersion { "kelo::cam::storedrep::StoredMultiBoundary", 2 },
    ClassVersion { "kelo::cam::storedrep::StoredBoundary", 1 },
    ClassVersion { "kelo::cam::storedrep::StoredNesting", 0 },
    ClassVersion { "kelo::cam::storedrep::StoredNestedPart", 0 },
    ClassVersion { "kelo::cam::storedrep::LegacyNestingResult", 0 },
    ClassVersion { "kelo::cam::storedrep::LegacyTwoDimRepBendLine", 2 },
    ClassVersion { "kelo::cam::stored::StoredBendDeduction", 1 },
    ClassVersion { "kelo::storedwssd::StoredBendDieChoice", 2 },
    ClassVersion { "kelo::storedwssd::StoredJoiningStep", 2 },
    // Work-step-specific data of a node: one record per alternative of the
    // variant (none for the empty first one).
    ClassVersion { "kelo::storedwssd::StoredContent<1>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<2>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<3>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<4>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<5>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<6>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<7>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<8>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<9>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<10>", 0 },
    ClassVersion { "kelo::storedwssd::StoredContent<11>", 0 },
    ClassVersion { "kelo::storedwssd::StoredSheetFilter", 0 },
    ClassVersion { "kelo::storedwssd::StoredDieChoiceMapEntry", 0 },
    ClassVersion { "kelo::storedwssd::StoredJoining", 0 },
    ClassVersion { "kelo::storedwssd::StoredJoiningStepEntry", 0 },
    ClassVersion { "kelo::storedwssd::StoredLegacySheetContent", 0 },
    // What the work-step code hands back: the reply of a creation or update,
    // and a source with the entries of its arc.
    ClassVersion { "kelo::cam::WorkStepReply", 1 },
    ClassVersion { "kelo::cam::WorkStepSource", 0 },
    // Tables.
    ClassVersion { "kelo::SerializationContent", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetMaterial>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetMaterialDensity>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetCuttingMaterialMapping>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetBendingMaterialMapping>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::bendTime>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::bendTimeParameters>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::bendRateParameters>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::bendLineConstraint>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::laserSheetCuttingGas>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::laserSheetCuttingSpeed>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::laserSheetCuttingPierceTime>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::laserSheetCuttingRate>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::laserSheetCuttingMinArea>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::laserSheetCuttingMaxThickness>", 2 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::packaging>", 2 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::transportationCosts>", 2 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::surcharge>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::process>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::processRate>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::processSetupTimeFallback>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::processUnitTimeFallback>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheet>", 3 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetModulus>", 2 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetPrice>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::upperDieGroup>", 2 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::lowerDieGroup>", 2 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::bendDeduction>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::setting>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::automaticMechanicalDeburringMaterial>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::automaticMechanicalDeburringParameters>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::dimensionConstraints>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::screwThread>", 1 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tappingTimeParameters>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeMaterial>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeMaterialDensity>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeProfile>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeSpecification>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tube>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::upperDie>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::lowerDie>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::upperDieUnit>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::lowerDieUnit>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::processHandlingTime>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetStock>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::processIdlePeriod>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetMaterialScrapValue>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetPriority>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::dieGroupPriority>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetCuttingMaterial>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::sheetBendingMaterial>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeCuttingProcess>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeCuttingProcessMapping>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeCuttingSpeed>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeCuttingPierceTime>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubePrice>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeStock>", 0 },
    ClassVersion { "kelo::rowapi::Row<kelo::rowapi::Type::tubeMaterialScrapValue>", 0 },
    // Script-facing forms.
    ClassVersion { "kelo::api::TubeProfileGeometryContent<kelo::api::TubeProfileGeometryType::rectangular>", 0 },
    ClassVersion { "kelo::api::TubeProfileGeometryContent<kelo::api::TubeProfileGeometryType::circular>", 0 },
    ClassVersion { "kelo::backend::InputContent<kelo::InputType::undefined>", 0 },
    ClassVersion { "kelo::backend::InputContent<kelo::InputType::documentGraph>", 0 },
    ClassVersion { "kelo::backend::InputContent<kelo::InputType::assembly>", 0 },
    ClassVersion { "kelo::backend::InputContent<kelo::InputType::layered>", 0 },
    ClassVersion { "kelo::backend::InputContent<kelo::InputType::twoDimRep>", 0 },
    ClassVersion { "kelo::backend::ScriptArticleAttributes", 1 },
    ClassVersion { "kelo::cam::BendDeduction", 1 },
    ClassVersion { "kelo::BendDieChoice", 2 },
    ClassVersion { "kelo::DieChoiceMapEntry", 0 },
    ClassVersion { "kelo::legacy::Attachment", 1 },
    // The legacy nesting result: parts and their boundaries.
    ClassVersion { "nknest::MultiPart", 3 },
    ClassVersion { "nknest::Part", 1 },
    ClassVersion { "nknest::MultiBoundary", 2 },
    ClassVersion { "nknest::Boundary", 1 },
    // The records of a nesting run.
    ClassVersion { "nknest::nesting::Input", 0 },
    ClassVersion { "nknest::api::GlobalSettings", 0 },
    ClassVersion { "nknest::api::InputIop", 1 },
    ClassVersion { "nknest::api::PreprocessedIop", 0 },
    ClassVersion { "nknest::api::PreprocessedIopImpl", 0 },
    ClassVersion { "nknest::api::PreprocessedData", 0 },
    ClassVersion { "nknest::api::NestedPart", 0 },
    ClassVersion { "nknest::api::Nesting", 0 },
    // Laser programs: per-contour data, slat layouts and program items.
    ClassVersion { "nkcam::manufacturer::trumpf::laser::polygonHandling::VendorPolygonData", 1 },
    ClassVersion { "nkcam::laser::ExactSlatPosition", 0 },
    ClassVersion {
        "nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::exactPositions>", 1 },
    ClassVersion { "nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::regularGrid>", 0 },
    ClassVersion { "nkcam::manufacturer::trumpf::laser::Wait", 1 },
    ClassVersion { "nkcam::manufacturer::trumpf::laser::Movement", 3 },
};

// The registered version of a type; at compile time an unknown name is an
// error, at run time it throws std::out_of_range.
constexpr std::uint32_t classVersionOf(std::string_view type)
{
    for (const auto& entry : classVersions) {
        if (entry.type == type) {
            return entry.version;
        }
    }
    throw std::out_of_range("type without a registered class version");
}

// The entry of a type, or nullptr.
constexpr const ClassVersion* findClassVersion(std::string_view type) noexcept
{
    for (const auto& entry : classVersions) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

// A type named by a literal, with its entry looked up while compiling: the
// check below runs for every record read, and a search of the table each
// time cost more than the rest of reading a small record.
struct KnownClassVersion {
    consteval KnownClassVersion(const char* name)
        : type(name)
        , version(classVersionOf(name))
    {
    }
    std::string_view type;
    std::uint32_t version;
};

[[noreturn]] inline void throwNewerClassVersion(std::string_view type, std::uint32_t version, std::uint32_t known)
{
    throw NewerClassVersion(type, version, known);
}

// A stored record of a version above the table's was written by a newer
// program: reading it as an older form would take its bytes out of step, so
// its reader refuses it (NewerClassVersion, a NKCerealException).
inline void refuseNewerClassVersion(KnownClassVersion type, std::uint32_t version)
{
    if (version > type.version) {
        throwNewerClassVersion(type.type, version, type.version);
    }
}

// A type name made while running.
template <class Name>
concept RuntimeTypeName
    = !std::is_convertible_v<const Name&, const char*> && std::is_convertible_v<const Name&, std::string_view>;

// The same for a name made while running.
template <RuntimeTypeName Name> inline void refuseNewerClassVersion(const Name& name, std::uint32_t version)
{
    const std::string_view type = name;
    const std::uint32_t known = classVersionOf(type);
    if (version > known) {
        throwNewerClassVersion(type, version, known);
    }
}

} // namespace nkcore

// Declares the class version of TYPE from the table above. The constant is
// evaluated at compile time, so an unregistered type fails to build.
#define NK_CLASS_VERSION(TYPE)                                                                                         \
    CEREAL_CLASS_VERSION(TYPE, (std::integral_constant<std::uint32_t, ::nkcore::classVersionOf(#TYPE)>::value))
