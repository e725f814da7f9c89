/*
 * Writes and reads the type-dependent data of a work step, which is held in a variant: first the
 * index of the alternative as a 32-bit number, then a record for that alternative. Thin wrappers
 * around references give the records their types and versions, and most of them use one serialize
 * template for both directions, so the order of fields is stated once. On loading, the indexed
 * alternative is put into the variant first and then filled in place. A separate reader takes the
 * legacy layout, which shares the index check and the inner records but nests them differently,
 * and returns its own type.
 */
#include <kelo/base/cam/stored/benddeductionstored.h>
#include <kelo/base/documentgraph/stored/qtbinary.h>
#include <kelo/base/documentgraph/stored/workstepspecificstored.h>
#include <nkcore/classversions.h>
#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/stored/flag.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/stored/values.h>
#include <nkgeo/stored/writtenversions.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/base_class.hpp>

namespace kelo {

using cereal::PortableBinaryInputArchive;
using cereal::PortableBinaryOutputArchive;
using nkgeo::stored::loadCount;
using nkgeo::stored::loadEach;
using nkgeo::stored::saveCount;

namespace storedwssd {

using cam::stored::StoredBendDeduction;

// Wrappers give each record its own type, so the archive writes each class
// version once, at the record's first occurrence.
struct StoredSheetFilter {
    // A reference, not a copy: loading through the wrapper fills the caller's record directly, so
    // the record must outlive the wrapper. It is not const because the same wrapper serves saving
    // and loading.
    SheetFilter& value;
};
struct StoredBendDieChoice {
    BendDieChoice& value;
};
struct StoredDieChoiceMapEntry {
    DieChoiceMapEntry& value;
};
struct StoredJoiningStepEntry {
    cam::joining::JoiningStepEntry& value;
};
struct StoredJoiningStep {
    cam::joining::JoiningStep& value;
};
struct StoredJoining {
    cam::joining::Joining& value;
};
// Refers to the whole variant, so the variant must already hold alternative Index when this is
// archived; std::get throws std::bad_variant_access otherwise. The index in the type gives each
// alternative a class version of its own.
template <std::size_t Index> struct StoredContent {
    WorkStepSpecificData& value;
};
struct StoredLegacySheetContent {
    LegacyWorkStepSpecificContent& value;
};

} // namespace storedwssd
} // namespace kelo

// These stand at global scope, after the wrappers they name and before the templates that archive
// them, which is why namespace kelo is closed and opened again. There is no entry for
// StoredContent<0>, as index 0 is stored without a record.
NK_CLASS_VERSION(kelo::storedwssd::StoredBendDieChoice)
NK_CLASS_VERSION(kelo::storedwssd::StoredJoiningStep)
NK_CLASS_VERSION(kelo::storedwssd::StoredSheetFilter)
NK_CLASS_VERSION(kelo::storedwssd::StoredDieChoiceMapEntry)
NK_CLASS_VERSION(kelo::storedwssd::StoredJoining)
NK_CLASS_VERSION(kelo::storedwssd::StoredJoiningStepEntry)
NK_CLASS_VERSION(kelo::storedwssd::StoredLegacySheetContent)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<1>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<2>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<3>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<4>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<5>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<6>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<7>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<8>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<9>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<10>)
NK_CLASS_VERSION(kelo::storedwssd::StoredContent<11>)

namespace kelo {
namespace storedwssd {

template <class T, class Each> void saveList(PortableBinaryOutputArchive& ar, std::vector<T>& list, Each each)
{
    saveCount(ar, list.size());
    for (auto& element : list) {
        each(element);
    }
}
// Replaces what the list held. Each element is read completely before it is moved in, so a read
// that throws leaves no half-read element in the list.
template <class T, class Each> void loadList(PortableBinaryInputArchive& ar, std::vector<T>& list, Each each)
{
    list.clear();
    const auto count = loadCount(ar);
    loadEach(list, count, [&] {
        T element {};
        each(element);
        list.push_back(std::move(element));
    });
}
// The branch must be chosen at compile time: saveList and loadList each accept one archive type
// only, so the other call would not compile.
template <class Archive, class T, class Each> void serializeList(Archive& ar, std::vector<T>& list, Each each)
{
    if constexpr (Archive::is_loading::value) {
        loadList(ar, list, each);
    } else {
        saveList(ar, list, each);
    }
}

template <class Archive> void serialize(Archive& ar, StoredSheetFilter& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::storedwssd::StoredSheetFilter", version);
    }
    serializeList(ar, s.value.ids, [&](QString& id) { ar(id); });
}
template <class Archive> void serialize(Archive& ar, StoredBendDieChoice& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::storedwssd::StoredBendDieChoice", version);
    }
    StoredBendDeduction base { s.value };
    ar(base, s.value.upperDieGroupId, s.value.lowerDieGroupId, s.value.thickness, s.value.type);
    // Older records end with the type, so nothing more may be read for them, and the value is set
    // to zero lest a reused object keep its old one. When saving, the version is the current class
    // version.
    if (version >= 2) {
        ar(s.value.sharpDeduction);
    } else {
        s.value.sharpDeduction = 0.;
    }
}
template <class Archive> void serialize(Archive& ar, StoredDieChoiceMapEntry& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::storedwssd::StoredDieChoiceMapEntry", version);
    }
    StoredBendDieChoice choice { s.value.bendDieChoice };
    ar(s.value.bendDescriptor, choice);
}
template <class Archive> void save(Archive& ar, const StoredJoiningStepEntry& s, std::uint32_t)
{
    ar(std::const_pointer_cast<nkgeo::d3::Assembly>(s.value));
}
template <class Archive> void load(Archive& ar, StoredJoiningStepEntry& s, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::storedwssd::StoredJoiningStepEntry", version);
    // The archive fills a pointer to a non-const assembly, which the entry takes over only after
    // the read. If reading throws, the entry keeps what it had.
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
    ar(assembly);
    s.value = std::move(assembly);
}
// Versions 0 and 1 stored an orientation in every step, which later versions
// made optional; those stored orientations are dropped. Version 0 had no comment.
template <class Archive> void serialize(Archive& ar, StoredJoiningStep& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::storedwssd::StoredJoiningStep", version);
    }
    serializeList(ar, s.value.entries, [&](cam::joining::JoiningStepEntry& entry) {
        StoredJoiningStepEntry stored { entry };
        ar(stored);
    });
    // The library's optional form ("nullopt" byte, then the value), with the
    // byte read as a number: a damaged byte must not make a bool without a
    // bool value.
    auto& orientation = s.value.cameraOrientation;
    if constexpr (Archive::is_loading::value) {
        if (version < 2) {
            // The value must be read although it is not kept: its bytes stand in front of the
            // comment, or of the next step in version 0.
            std::remove_reference_t<decltype(*orientation)> dropped {};
            ar(dropped);
            orientation.reset();
        } else if (nkgeo::stored::loadFlag(ar)) {
            orientation.reset();
        } else {
            ar(orientation.emplace());
        }
        // Leaves before the common read of the comment below, which would otherwise consume bytes
        // of whatever follows the step. Version 1 goes on and reads its comment.
        if (version == 0) {
            s.value.comment.clear();
            return;
        }
    } else {
        // The byte says that the value is absent: a step without an orientation writes 1 and goes
        // on to the comment, one with an orientation writes 0 and then the value.
        ar(!orientation.has_value());
        if (orientation) {
            ar(*orientation);
        }
    }
    ar(s.value.comment);
}
template <class Archive> void serialize(Archive& ar, StoredJoining& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::storedwssd::StoredJoining", version);
    }
    serializeList(ar, s.value.joiningSteps, [&](cam::joining::JoiningStep& step) {
        StoredJoiningStep stored { step };
        ar(stored);
    });
}
template <class Archive> void serialize(Archive& ar, StoredLegacySheetContent& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::storedwssd::StoredLegacySheetContent", version);
    }
    // Goes through a temporary filter so that the ids are read by the same record as in the
    // current layout, then moves them back.
    SheetFilter filter { s.value.ids };
    StoredSheetFilter stored { filter };
    ar(stored);
    s.value.ids = std::move(filter.ids);
}

// Alternatives other than 2, 4 and 6 have no fields to archive, so their record has an empty body.
// A field added to one of them needs a branch here and a higher class version.
template <std::size_t Index, class Archive> void serializeContent(Archive& ar, WorkStepSpecificData& data)
{
    auto& content = std::get<Index>(data);
    if constexpr (Index == 2) {
        StoredSheetFilter stored { content.sheetFilter };
        nkgeo::stored::archiveRecord(ar, stored);
    } else if constexpr (Index == 4) {
        StoredJoining stored { content.joining };
        ar(stored);
    } else if constexpr (Index == 6) {
        serializeList(ar, content.dieChoiceMap, [&](DieChoiceMapEntry& entry) {
            StoredDieChoiceMapEntry stored { entry };
            ar(stored);
        });
    }
}

template <class Archive, std::size_t Index> void serialize(Archive& ar, StoredContent<Index>& s, std::uint32_t version)
{
    if constexpr (Archive::is_loading::value) {
        nkcore::refuseNewerClassVersion("kelo::storedwssd::StoredContent<" + std::to_string(Index) + ">", version);
    }
    serializeContent<Index>(ar, s.value);
}

// Must match the number of alternatives in the variant, since it bounds both the index check and
// the dispatch. An alternative at index 12 would be saved as a bare index and refused on loading.
// The default case of the legacy reader also relies on 11 being the highest index.
constexpr std::int32_t alternativeCount = 12;

std::int32_t loadIndex(PortableBinaryInputArchive& ar)
{
    std::int32_t index = 0;
    ar(index);
    // Accepts 0 to 11: 12 fails here and -1 fails in the next check. The callers use the result as
    // a variant index without checking it again.
    if (index >= alternativeCount) {
        throw cereal::Exception("Invalid 'index' selector when deserializing std::variant");
    }
    if (index < 0) {
        throw cereal::Exception("Error traversing variant during load");
    }
    return index;
}

template <std::size_t... I>
void loadAlternative(
    PortableBinaryInputArchive& ar, WorkStepSpecificData& data, std::size_t index, std::index_sequence<I...>)
{
    (
        [&] {
            if (index == I) {
                data.template emplace<I>();
                if constexpr (I != 0) {
                    StoredContent<I> stored { data };
                    ar(stored);
                }
            }
        }(),
        ...);
}

} // namespace storedwssd

using namespace storedwssd;

void saveWorkStepSpecificData(PortableBinaryOutputArchive& ar, const WorkStepSpecificData& data)
{
    ar(static_cast<std::int32_t>(data.index()));
    // The stored wrappers refer to their record; saving leaves it unchanged,
    // so the data is written in place, not copied.
    auto& content = const_cast<WorkStepSpecificData&>(data);
    // Only the alternative held writes a record. Index 0 writes nothing after the index, and
    // loadAlternative reads nothing for it.
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (
            [&] {
                if constexpr (I != 0) {
                    if (content.index() == I) {
                        StoredContent<I> stored { content };
                        nkgeo::stored::saveRecord(ar, stored);
                    }
                }
            }(),
            ...);
    }
    (std::make_index_sequence<alternativeCount>());
}

void loadWorkStepSpecificData(PortableBinaryInputArchive& ar, WorkStepSpecificData& data)
{
    const auto index = loadIndex(ar);
    loadAlternative(ar, data, static_cast<std::size_t>(index), std::make_index_sequence<alternativeCount>());
}

// Differs from the current layout in having no StoredContent record around the content: index 4 is
// followed directly by the joining, and index 6 by a list of die choices without bend descriptors.
// The indexes that carry no fields are followed by nothing at all.
LegacyWorkStepSpecificData loadLegacyWorkStepSpecificData(PortableBinaryInputArchive& ar)
{
    switch (loadIndex(ar)) {
    case 0:
        return {};
    case 2: {
        LegacyWorkStepSpecificContent content;
        StoredLegacySheetContent stored { content };
        ar(stored);
        return LegacyWorkStepSpecificData(std::in_place_index<2>, std::move(content));
    }
    case 4: {
        WorkStepSpecificContent<cam::WorkStepType::joining> content;
        StoredJoining stored { content.joining };
        ar(stored);
        return LegacyWorkStepSpecificData(std::in_place_index<4>, std::move(content));
    }
    case 6: {
        std::vector<BendDieChoice> choices;
        loadList(ar, choices, [&](BendDieChoice& choice) {
            StoredBendDieChoice stored { choice };
            ar(stored);
        });
        return LegacyWorkStepSpecificData(std::in_place_index<6>, std::move(choices));
    }
    case 1:
        return LegacyWorkStepSpecificData(std::in_place_index<1>);
    case 3:
        return LegacyWorkStepSpecificData(std::in_place_index<3>);
    case 5:
        return LegacyWorkStepSpecificData(std::in_place_index<5>);
    case 7:
        return LegacyWorkStepSpecificData(std::in_place_index<7>);
    case 8:
        return LegacyWorkStepSpecificData(std::in_place_index<8>);
    case 9:
        return LegacyWorkStepSpecificData(std::in_place_index<9>);
    case 10:
        return LegacyWorkStepSpecificData(std::in_place_index<10>);
    // Reached for 11 only, as loadIndex refuses anything outside 0 to 11 and the other values have
    // their own case.
    default:
        return LegacyWorkStepSpecificData(std::in_place_index<11>);
    }
}

} // namespace kelo
