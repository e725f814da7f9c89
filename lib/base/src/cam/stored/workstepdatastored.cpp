#include <kelo/base/cam/stored/benddeductionstored.h>
#include <kelo/base/cam/stored/workstepdatastored.h>
#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/stored/edge.h>
#include <nkgeo/d2/stored/layered.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/stored/flag.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/stored/values.h>
#include <nkgeo/stored/writtenversions.h>

#include <cereal/archives/portable_binary.hpp>

#include <map>
#include <utility>

namespace kelo::cam {

using cereal::PortableBinaryInputArchive;
using cereal::PortableBinaryOutputArchive;
using nkgeo::stored::loadCount;
using nkgeo::stored::serializeEach;
using stored::StoredBendDeduction;

namespace storedcontent {

// Each record is its own type, so the archive writes its class version once,
// before its first occurrence.
template <WorkStepType T> struct StoredContent {
    WorkStepDataContent<T>& value;
};
struct StoredRectangularShape {
    RectangularShape& value;
};
struct StoredCircularShape {
    CircularShape& value;
};
struct StoredSetColor {
    CommandContent<CommandType::setColor>& value;
};
struct StoredTubeNestingResult {
    TubeNestingResult& value;
};
struct StoredTubeNesting {
    TubeNestingResult::Nesting& value;
};
// Read only: what sheets kept of their former nesting. Not empty: the
// archive would skip an empty record unread.
struct LegacyNestingInformation {
    cereal::size_type boxCount = 0;
};
struct LegacyNestorConfiguration {
    std::uint64_t count = 0;
};

} // namespace storedcontent
} // namespace kelo::cam

NK_CLASS_VERSION(kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::sheet>)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::tubeCutting>)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::sheetBending>)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::packaging>)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::transform>)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::tube>)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredRectangularShape)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredCircularShape)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredSetColor)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredTubeNestingResult)
NK_CLASS_VERSION(kelo::cam::storedcontent::StoredTubeNesting)
NK_CLASS_VERSION(kelo::cam::storedcontent::LegacyNestingInformation)
NK_CLASS_VERSION(kelo::cam::storedcontent::LegacyNestorConfiguration)

namespace kelo::cam::storedcontent {

constexpr std::int32_t alternativeCount = 12;

// Reads and drops `count` values of the given type one by one, so a damaged
// count ends at the end of the input.
template <class T> void skipValues(PortableBinaryInputArchive& ar)
{
    const auto count = loadCount(ar);
    for (cereal::size_type i = 0; i < count; ++i) {
        T value {};
        ar(value);
    }
}

template <class Archive> void serialize(Archive& ar, LegacyNestingInformation& information, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedcontent::LegacyNestingInformation", version);
    }
    if constexpr (Archive::is_loading::value) {
        information.boxCount = loadCount(ar);
        for (cereal::size_type i = 0; i < information.boxCount; ++i) {
            nkgeo::Box2d box;
            ar(box);
        }
    }
}

template <class Archive> void serialize(Archive& ar, LegacyNestorConfiguration& configuration, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedcontent::LegacyNestorConfiguration", version);
    }
    ar(configuration.count);
}

void skipLegacyNesting(PortableBinaryInputArchive& ar)
{
    LegacyNestingInformation information;
    LegacyNestorConfiguration configuration;
    ar(information, configuration);
}

template <class Archive> void serialize(Archive& ar, StoredContent<WorkStepType::sheet>& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion(
            "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::sheet>", version);
    }
    if constexpr (Archive::is_loading::value) {
        if (version < 5) {
            auto& inner = static_cast<PortableBinaryInputArchive&>(ar);
            skipValues<std::int32_t>(inner);
            if (version == 4) {
                const auto lists = loadCount(inner);
                for (cereal::size_type i = 0; i < lists; ++i) {
                    skipValues<std::uint64_t>(inner);
                }
            }
            ar(s.value.sheetThickness);
            if (version == 2) {
                skipValues<std::uint64_t>(inner);
            }
            if (version != 0) {
                skipLegacyNesting(inner);
            }
            return;
        }
    }
    ar(s.value.sheetThickness);
}

template <class Archive> void serialize(Archive& ar, StoredRectangularShape& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedcontent::StoredRectangularShape", version);
    }
    ar(s.value.dimY, s.value.dimZ);
}

template <class Archive> void serialize(Archive& ar, StoredCircularShape& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedcontent::StoredCircularShape", version);
    }
    ar(s.value.outerRadius);
}

std::int32_t loadIndex(PortableBinaryInputArchive& ar, std::int32_t count)
{
    std::int32_t index = 0;
    ar(index);
    if (index >= count) {
        throw cereal::Exception("Invalid 'index' selector when deserializing std::variant");
    }
    if (index < 0) {
        throw cereal::Exception("Error traversing variant during load");
    }
    return index;
}

void saveProfile(PortableBinaryOutputArchive& ar, const std::optional<TubeProfileShape>& profile)
{
    ar(!profile.has_value());
    if (!profile) {
        return;
    }
    ar(static_cast<std::int32_t>(profile->index()));
    // The wrappers refer to their record; saving leaves it unchanged.
    auto& shape = const_cast<TubeProfileShape&>(*profile);
    if (auto* rectangle = std::get_if<RectangularShape>(&shape)) {
        ar(StoredRectangularShape { *rectangle });
    } else {
        ar(StoredCircularShape { std::get<CircularShape>(shape) });
    }
}

void loadProfile(PortableBinaryInputArchive& ar, std::optional<TubeProfileShape>& profile)
{
    if (nkgeo::stored::loadFlag(ar)) {
        profile.reset();
        return;
    }
    if (loadIndex(ar, 2) == 0) {
        RectangularShape rectangle;
        StoredRectangularShape stored { rectangle };
        ar(stored);
        profile = rectangle;
    } else {
        CircularShape circle;
        StoredCircularShape stored { circle };
        ar(stored);
        profile = circle;
    }
}

template <class Archive> void serialize(Archive& ar, StoredContent<WorkStepType::tubeCutting>& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion(
            "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::tubeCutting>", version);
    }
    ar(s.value.extrusionLength);
    if constexpr (Archive::is_loading::value) {
        loadProfile(ar, s.value.profile);
    } else {
        saveProfile(ar, s.value.profile);
    }
    ar(s.value.layered);
}

// Version 0 kept the deductions in a map keyed by bend-graph edges; the values
// are taken in key order.
void loadBendDeductionMap(PortableBinaryInputArchive& ar, std::vector<BendDeduction>& deductions)
{
    std::map<std::pair<nkgraph::Vertex, nkgraph::Vertex>, BendDeduction> byEdge;
    const auto count = loadCount(ar);
    for (cereal::size_type i = 0; i < count; ++i) {
        nkgraph::Edge edge;
        BendDeduction deduction;
        StoredBendDeduction stored { deduction };
        ar(edge, stored);
        byEdge.emplace(nkgraph::orderKey(edge), deduction);
    }
    deductions.clear();
    for (const auto& [key, deduction] : byEdge) {
        deductions.push_back(deduction);
    }
}

template <class Archive>
void serialize(Archive& ar, StoredContent<WorkStepType::sheetBending>& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion(
            "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::sheetBending>", version);
    }
    if constexpr (Archive::is_loading::value) {
        if (version == 0) {
            loadBendDeductionMap(ar, s.value.bendDeductions);
            return;
        }
    }
    serializeEach(ar, s.value.bendDeductions, [&](BendDeduction& deduction) {
        StoredBendDeduction stored { deduction };
        nkgeo::stored::archiveRecord(ar, stored);
    });
}

template <class Archive> void serialize(Archive& ar, StoredContent<WorkStepType::packaging>& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion(
            "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::packaging>", version);
    }
    ar(s.value.containerCount);
    if (version >= 1) {
        serializeEach(ar, s.value.containerWeights, [&](double& weight) { ar(weight); });
    }
}

template <class Archive> void serializeEntity(Archive& ar, GeometryEntity& entity)
{
    serializeEach(ar, entity.assemblyPath.indices, [&](std::uint32_t& index) { ar(index); });
    if constexpr (Archive::is_loading::value) {
        std::uint32_t value = 0;
        const auto index = loadIndex(ar, 2);
        ar(value);
        if (index == 0) {
            entity.descriptor = nkgeo::d3::EdgeDescriptor { value };
        } else {
            entity.descriptor = nkgeo::d3::FaceDescriptor { value };
        }
    } else {
        ar(static_cast<std::int32_t>(entity.descriptor.index()));
        std::visit(
            [&](const auto& d) {
                if constexpr (std::is_same_v<std::decay_t<decltype(d)>, nkgeo::d3::FaceDescriptor>) {
                    ar(d.value());
                } else {
                    ar(static_cast<std::uint32_t>(d));
                }
            },
            entity.descriptor);
    }
}

template <class Archive> void serialize(Archive& ar, StoredSetColor& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedcontent::StoredSetColor", version);
    }
    serializeEach(ar, s.value.entities, [&](GeometryEntity& entity) { serializeEntity(ar, entity); });
    ar(s.value.color);
}

template <class Archive> void serialize(Archive& ar, StoredContent<WorkStepType::transform>& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion(
            "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::transform>", version);
    }
    serializeEach(ar, s.value.commands, [&](Command& command) {
        if constexpr (Archive::is_loading::value) {
            loadIndex(ar, 1);
            command.template emplace<0>();
        } else {
            ar(static_cast<std::int32_t>(command.index()));
        }
        StoredSetColor stored { std::get<0>(command) };
        ar(stored);
    });
}

template <class Archive> void serialize(Archive& ar, StoredTubeNesting& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedcontent::StoredTubeNesting", version);
    }
    serializeEach(ar, s.value.transformations, [&](nkgeo::CoordinateSystem3d& cs) { ar(cs); });
    ar(s.value.multiplicity);
}

template <class Archive> void serialize(Archive& ar, StoredTubeNestingResult& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::cam::storedcontent::StoredTubeNestingResult", version);
    }
    ar(s.value.inputLength);
    serializeEach(ar, s.value.nestings, [&](TubeNestingResult::Nesting& nesting) {
        StoredTubeNesting stored { nesting };
        ar(stored);
    });
}

template <class Archive> void serialize(Archive& ar, StoredContent<WorkStepType::tube>& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion(
            "kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::tube>", version);
    }
    auto& result = s.value.tubeNestingResult;
    if constexpr (Archive::is_loading::value) {
        if (nkgeo::stored::loadFlag(ar)) {
            result.reset();
            return;
        }
        result.emplace();
    } else {
        ar(!result.has_value());
        if (!result) {
            return;
        }
    }
    StoredTubeNestingResult stored { *result };
    ar(stored);
}

template <std::size_t I> constexpr bool storesNothing = I == 0 || I == 1 || I == 3 || I == 4 || I == 7 || I == 8;

template <std::size_t I, class Archive> void serializeAlternative(Archive& ar, WorkStepData& data)
{
    if constexpr (!storesNothing<I>) {
        constexpr auto type = static_cast<WorkStepType>(I - 1);
        StoredContent<type> stored { std::get<I>(data) };
        nkgeo::stored::archiveRecord(ar, stored);
    }
}

} // namespace kelo::cam::storedcontent

namespace kelo::cam {

using namespace storedcontent;

void saveWorkStepData(PortableBinaryOutputArchive& ar, const WorkStepData& data)
{
    ar(static_cast<std::int32_t>(data.index()));
    // The stored wrappers refer to their record; saving leaves it unchanged,
    // so the content is written in place, not copied.
    auto& content = const_cast<WorkStepData&>(data);
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        ((content.index() == I ? serializeAlternative<I>(ar, content) : void()), ...);
    }
    (std::make_index_sequence<alternativeCount>());
}

void loadWorkStepData(PortableBinaryInputArchive& ar, WorkStepData& data)
{
    const auto index = static_cast<std::size_t>(loadIndex(ar, alternativeCount));
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (
            [&] {
                if (index == I) {
                    data.template emplace<I>();
                    serializeAlternative<I>(ar, data);
                }
            }(),
            ...);
    }
    (std::make_index_sequence<alternativeCount>());
}

} // namespace kelo::cam
