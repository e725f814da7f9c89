/*
 * Writes and reads the records of a graph node in cereal's portable binary archive, including the
 * contents of older class versions. Saving runs from GraphNode to GraphNodeContent and on to the
 * wrappers in storednode, which refer to parts of the content and carry class versions of their
 * own. Loading takes the same path, and the version found decides which parts are read, dropped or
 * converted. Nothing in the stream names a field, so each load has to consume exactly the bytes
 * its save wrote, in the same order. The archive holds a class version only at a type's first
 * occurrence, which the shortcuts for repeated records rely on.
 */
#include "documentgraph/stored/storedflags.h"

#include <kelo/base/cam/stored/workstepstored.h>
#include <kelo/base/documentgraph/stored/graphnodestored.h>
#include <kelo/base/documentgraph/stored/qtbinary.h>
#include <kelo/base/documentgraph/stored/workstepspecificstored.h>
#include <nkcore/classversions.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/stored/writtenversions.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/memory.hpp>

#include <algorithm>
#include <array>
#include <bitset>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kelo {

using cereal::PortableBinaryInputArchive;
using cereal::PortableBinaryOutputArchive;

namespace storednode {

// Wrappers give each nested record its own type, so the archive writes each
// class version once, at the record's first occurrence.
struct StoredAttributes {
    // A reference, not a copy: loading through the wrapper fills the caller's record directly, so
    // the wrapper must not outlive it.
    GraphNodeAttributes& value;
};
struct StoredInitialAttributes {
    InitialGraphNodeAttributes& value;
};
struct StoredImportAttributes {
    ImportGraphNodeAttributes& value;
};
struct StoredReplyStateMap {
    cam::error::ReplyStateMap& value;
    // Where reading puts the class version it was given, so that the maps
    // after the first of a node can be read with it directly.
    std::uint32_t* readVersion = nullptr;
};
template <class M> struct StoredIndicatorMap {
    M& value;
};
template <class M> struct MapTraits;
// Matches the map type to recover its indicator enum, which the slot loops need to turn a position
// into an indicator.
template <class I, class C> struct MapTraits<cam::error::Map<I, C>> {
    using Indicator = I;
    static constexpr int faceListIndex = cam::error::Traits<I>::faceListIndex;
};
// The members of ReplyStateMap are optionals; value_type strips the optional and leaves the map
// type itself.
template <std::size_t I>
using IndicatorMapAt = typename std::tuple_element_t<I, cam::error::ReplyStateMap::Members>::value_type;

// The position of an indicator map among the work-step types.
template <class M> constexpr std::size_t positionOf()
{
    return []<std::size_t... I>(std::index_sequence<I...>)
    {
        // The fold stops at the first match: for the third member type, positions 0 and 1 yield
        // false, then `at` becomes 2 and the rest is not evaluated. A type that is not a member
        // would also give 0.
        std::size_t at = 0;
        ((std::is_same_v<IndicatorMapAt<I>, M> ? (at = I, true) : false) || ...);
        return at;
    }
    (std::make_index_sequence<std::tuple_size_v<cam::error::ReplyStateMap::Members>>());
}

// Records older contents held; read and dropped.
struct LegacyAttachment { };
// The flag count makes each old set a type of its own, so the archive tracks a separate class
// version for each. Its value matters only to the character form read below.
template <std::size_t FlagCount> struct LegacyFlags {
};
using LegacyReplyStateFlags = LegacyFlags<14>;
using LegacyConstraintFlags = LegacyFlags<11>;

} // namespace storednode
} // namespace kelo

NK_CLASS_VERSION(kelo::storednode::StoredInitialAttributes)
NK_CLASS_VERSION(kelo::storednode::StoredAttributes)
NK_CLASS_VERSION(kelo::storednode::StoredImportAttributes)
NK_CLASS_VERSION(kelo::storednode::StoredReplyStateMap)
NK_CLASS_VERSION(kelo::storednode::LegacyAttachment)
NK_CLASS_VERSION(kelo::storednode::LegacyFlags<14>)
NK_CLASS_VERSION(kelo::storednode::LegacyFlags<11>)
NK_CLASS_VERSION(kelo::ArticleAttributes)
// The class version of an indicator map is the number of its positions.
#define KELO_INDICATOR_MAP_VERSION(i)                                                                                  \
    NK_CLASS_VERSION(kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<i>>)                        \
    static_assert(                                                                                                     \
        ::nkcore::classVersionOf("kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<" #i ">>")     \
        == kelo::storednode::IndicatorMapAt<i>::count);
KELO_INDICATOR_MAP_VERSION(0)
KELO_INDICATOR_MAP_VERSION(1)
KELO_INDICATOR_MAP_VERSION(2)
KELO_INDICATOR_MAP_VERSION(3)
KELO_INDICATOR_MAP_VERSION(4)
KELO_INDICATOR_MAP_VERSION(5)
KELO_INDICATOR_MAP_VERSION(6)
KELO_INDICATOR_MAP_VERSION(7)
KELO_INDICATOR_MAP_VERSION(8)
KELO_INDICATOR_MAP_VERSION(9)
KELO_INDICATOR_MAP_VERSION(10)
#undef KELO_INDICATOR_MAP_VERSION

namespace kelo {

namespace storednode {

// A byte string stored like a text, read in pieces so that a damaged count
// fails at the end of the data instead of allocating it.
std::string loadByteString(PortableBinaryInputArchive& ar)
{
    // A size of 100,000 is read as 65,536 bytes and then 34,464. The string is never more than one
    // piece ahead of the data actually read, because cereal throws when the stream ends early.
    constexpr std::uint64_t piece = 1 << 16;
    std::uint64_t size = 0;
    ar(size);
    std::string bytes;
    while (bytes.size() < size) {
        const auto at = bytes.size();
        const auto n = std::min<std::uint64_t>(piece, size - at);
        bytes.resize(at + n);
        ar(cereal::binary_data(bytes.data() + at, n));
    }
    return bytes;
}

// Enums and face descriptors are stored as 32-bit integers whatever their type in memory; this is
// the reading side of those casts.
std::int32_t loadInt32(PortableBinaryInputArchive& ar)
{
    std::int32_t value = 0;
    ar(value);
    return value;
}

void save(PortableBinaryOutputArchive& ar, const StoredAttributes& s, std::uint32_t)
{
    ar(static_cast<std::int32_t>(s.value.processType), s.value.processId);
}
void load(PortableBinaryInputArchive& ar, StoredAttributes& s, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::storednode::StoredAttributes", version);
    s.value.processType = static_cast<ProcessType>(loadInt32(ar));
    ar(s.value.processId);
}

void save(PortableBinaryOutputArchive& ar, const StoredInitialAttributes& s, std::uint32_t)
{
    nkgeo::stored::saveRecord(ar, s.value.createWorkStepOptions);
}
void load(PortableBinaryInputArchive& ar, StoredInitialAttributes& s, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::storednode::StoredInitialAttributes", version);
    // Version 0 had a text ahead of the options. It has to be read although nobody keeps it, or
    // the options would be read from the text's bytes.
    if (version == 0) {
        QString dropped;
        ar(dropped);
    }
    ar(s.value.createWorkStepOptions);
}

void save(PortableBinaryOutputArchive& ar, const StoredImportAttributes& s, std::uint32_t)
{
    ar(s.value.multiplicity);
}
void load(PortableBinaryInputArchive& ar, StoredImportAttributes& s, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::storednode::StoredImportAttributes", version);
    ar(s.value.multiplicity);
}

template <class M> void save(PortableBinaryOutputArchive& ar, const StoredIndicatorMap<M>& s, std::uint32_t)
{
    // Presence flags are gathered here while the lists go straight to the archive, so the gathered
    // ones must be flushed before each direct write and once at the end.
    stored::PresenceBytes presence(ar);
    for (std::size_t i = 0; i < M::count; ++i) {
        const auto& slot = s.value.slot(static_cast<typename MapTraits<M>::Indicator>(i));
        presence.add(slot.has_value());
        // Only the slot at faceListIndex has data behind its flag; for the others the flag is the
        // whole record. With four slots, 0 and 2 set and the list at 2, the order is: present,
        // absent, present, list, absent.
        if (slot && static_cast<int>(i) == MapTraits<M>::faceListIndex) {
            presence.flush();
            nkgeo::stored::saveCount(ar, slot->unassignedFaceDescriptors.size());
            for (const auto descriptor : slot->unassignedFaceDescriptors) {
                ar(static_cast<std::int32_t>(descriptor));
            }
        }
    }
    presence.flush();
}
template <class M> void load(PortableBinaryInputArchive& ar, StoredIndicatorMap<M>& s, std::uint32_t version)
{
    if (version > M::count) {
        // The message needs the name under which the map type was registered, and that name
        // contains the position among the members.
        nkcore::throwNewerClassVersion("kelo::storednode::StoredIndicatorMap<kelo::storednode::IndicatorMapAt<"
                + std::to_string(positionOf<M>()) + ">>",
            version, static_cast<std::uint32_t>(M::count));
    }
    // The version is the number of slots the writer knew. A map of version 3 read where count is 5
    // fills slots 0 to 2 and leaves 3 and 4 alone, so new indicators may only be added at the end.
    for (std::size_t i = 0; i < version; ++i) {
        auto& slot = s.value.slot(static_cast<typename MapTraits<M>::Indicator>(i));
        if (!stored::loadPresence(ar)) {
            continue;
        }
        // The list lives inside the slot's value, so the value must exist before the list can be
        // filled.
        slot.emplace();
        if (static_cast<int>(i) == MapTraits<M>::faceListIndex) {
            auto& list = slot->unassignedFaceDescriptors;
            // The cast undoes the one made on saving: a descriptor of 4294967295 is stored as -1
            // and comes back as 4294967295.
            nkgeo::stored::loadEach(
                list, nkgeo::stored::loadCount(ar), [&] { list.push_back(static_cast<std::uint32_t>(loadInt32(ar))); });
        }
    }
}

void save(PortableBinaryOutputArchive& ar, const StoredReplyStateMap& s, std::uint32_t)
{
    stored::PresenceBytes presence(ar);
    // The order of the tuple is the order in the file. Every member is written whatever the class
    // version, so adding one at the end requires raising that version, or load would stop before
    // it.
    std::apply(
        [&](auto&... member) {
            (
                [&](auto& m) {
                    presence.add(m.has_value());
                    if (m) {
                        // The nested record goes directly to the archive, and its flag has to be
                        // there first.
                        presence.flush();
                        const StoredIndicatorMap<typename std::decay_t<decltype(m)>::value_type> stored { *m };
                        nkgeo::stored::saveRecord(ar, stored);
                    }
                }(member),
                ...);
        },
        s.value.members);
    presence.flush();
}
void load(PortableBinaryInputArchive& ar, StoredReplyStateMap& s, std::uint32_t version)
{
    // Passed on for the maps that follow in the same content, which are loaded without asking the
    // archive.
    if (s.readVersion) {
        *s.readVersion = version;
    }
    nkcore::refuseNewerClassVersion("kelo::storednode::StoredReplyStateMap", version);
    std::size_t position = 0;
    std::apply(
        [&](auto&... member) {
            (
                [&](auto& m) {
                    // The version counts the members stored. At version 9 the members 0 to 8 each
                    // read a flag; for later ones the first test already ends the step, so nothing
                    // is taken from the stream.
                    if (position++ >= version || !stored::loadPresence(ar)) {
                        return;
                    }
                    m.emplace();
                    StoredIndicatorMap<typename std::decay_t<decltype(m)>::value_type> stored { *m };
                    // Goes through the archive because each indicator map type has its own class
                    // version, read at that type's first occurrence.
                    ar(stored);
                }(member),
                ...);
        },
        s.value.members);
}

// Version 0 stored the data as raw bytes, version 1 as text: the same bytes
// on disk, and dropped either way.
void load(PortableBinaryInputArchive& ar, LegacyAttachment&, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::storednode::LegacyAttachment", version);
    QString name;
    ar(name);
    loadByteString(ar);
}

template <std::size_t FlagCount>
void load(PortableBinaryInputArchive& ar, LegacyFlags<FlagCount>&, std::uint32_t /*version*/)
{
    // The old flag sets wrote the same form under every class version they
    // carried, and nothing writes them any more: any version reads.
    std::uint8_t representation = 0;
    ar(representation);
    // The first byte tells how the set was packed: 4 bytes, 8 bytes, a counted string of
    // characters, or 2 bytes. The values are dropped, but their exact length must be consumed to
    // reach the next record.
    switch (representation) {
    case 0: {
        std::uint32_t bits = 0;
        ar(bits);
        break;
    }
    case 1: {
        std::uint64_t bits = 0;
        ar(bits);
        break;
    }
    case 2: {
        // The last character used is flag 0; anything but '0' and '1' among
        // them is an error of the standard library's bitset.
        const std::bitset<FlagCount> bits(loadByteString(ar), 0, FlagCount);
        (void)bits;
        break;
    }
    case 3: {
        std::array<std::uint8_t, 2> bytes {};
        ar(bytes[0], bytes[1]);
        break;
    }
    default:
        break;
    }
}

template <class Flags> void loadLegacyFlags(PortableBinaryInputArchive& ar, int count)
{
    // The sets follow each other without a count, so the caller has to know the number from the
    // content's version.
    for (int i = 0; i < count; ++i) {
        Flags flags;
        ar(flags);
    }
}

} // namespace storednode

using namespace storednode;

void loadLegacyAttachments(PortableBinaryInputArchive& ar)
{
    const auto count = nkgeo::stored::loadCount(ar);
    for (cereal::size_type i = 0; i < count; ++i) {
        LegacyAttachment attachment;
        ar(attachment);
    }
}

void save(PortableBinaryOutputArchive& ar, const ArticleAttributes& attributes, std::uint32_t)
{
    ar(attributes.userData);
}

void load(PortableBinaryInputArchive& ar, ArticleAttributes& attributes, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::ArticleAttributes", version);
    // Version 0 held a text and attachments but no user data, so userData keeps the value it had.
    if (version == 0) {
        QString dropped;
        ar(dropped);
        loadLegacyAttachments(ar);
        return;
    }
    ar(attributes.userData);
}

void save(PortableBinaryOutputArchive& ar, const GraphNode& node, std::uint32_t)
{
    // The cast selects the record of the base class; without it the call would come back to this
    // function. The node adds nothing but its own class version.
    ar(static_cast<const GraphNodeContent&>(node));
}

void load(PortableBinaryInputArchive& ar, GraphNode& node, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::GraphNode", version);
    ar(static_cast<GraphNodeContent&>(node));
}

namespace {

// `repeated`: a content was written to the archive before, so the class
// versions of the records every content holds are in it already, and those
// records are written as the archive would write them, without its lookup of
// the version for each.
void saveGraphNodeContent(PortableBinaryOutputArchive& ar, const GraphNodeContent& content, bool repeated)
{
    // The wrappers refer to their record; saving leaves it unchanged.
    auto& copy = const_cast<GraphNodeContent&>(content);
    if (repeated) {
        save(ar, copy.workStep, cereal::detail::Version<cam::WorkStep>::version);
    } else {
        ar(copy.workStep);
    }
    // No count is written, and load reads as many statuses as the container holds, so its length
    // is part of the format.
    for (const auto status : copy.stepStatuses) {
        ar(status);
    }
    ar(static_cast<std::int32_t>(copy.processingState));
    if (repeated) {
        save(ar, StoredAttributes { copy.attributes }, cereal::detail::Version<StoredAttributes>::version);
    } else {
        ar(StoredAttributes { copy.attributes });
    }
    nkgeo::stored::saveSharedRecord(ar, copy.articleAttributes);
    // Optional records may occur for the first time in a later content. `repeated` therefore says
    // nothing about whether their class version is in the archive, and they take the same path in
    // both cases.
    stored::savePresence(ar, copy.initialAttributes.has_value());
    if (copy.initialAttributes) {
        nkgeo::stored::saveRecord(ar, StoredInitialAttributes { *copy.initialAttributes });
    }
    stored::savePresence(ar, copy.importAttributes.has_value());
    if (copy.importAttributes) {
        nkgeo::stored::saveRecord(ar, StoredImportAttributes { *copy.importAttributes });
    }
    ar(static_cast<std::int32_t>(copy.processType), copy.processId, copy.userData);
    saveWorkStepSpecificData(ar, copy.workStepSpecificData);
    // The archive writes the maps' class version with the first of them; the
    // others are written as it would write them, without its lookup of the
    // version for each (a hash table and a lock).
    ar(StoredReplyStateMap { copy.replyStateIndicators.front() });
    for (std::size_t i = 1; i < copy.replyStateIndicators.size(); ++i) {
        save(ar, StoredReplyStateMap { copy.replyStateIndicators[i] },
            cereal::detail::Version<StoredReplyStateMap>::version);
    }
    ar(copy.deducedData);
}

} // namespace

void save(PortableBinaryOutputArchive& ar, const GraphNodeContent& content, std::uint32_t)
{
    saveGraphNodeContent(ar, content, false);
}

void saveRepeatedContent(PortableBinaryOutputArchive& ar, const GraphNodeContent& content)
{
    // Calling this for the first content of an archive would leave out the class versions that
    // load expects there.
    saveGraphNodeContent(ar, content, true);
}

// Parts that the stream lacks or marks absent are not reset, so `content` should come in freshly
// constructed.
void load(PortableBinaryInputArchive& ar, GraphNodeContent& content, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("kelo::GraphNodeContent", version);
    ar(content.workStep);
    for (auto& status : content.stepStatuses) {
        ar(status);
    }
    content.processingState = static_cast<GraphNodeProcessingState>(loadInt32(ar));
    {
        StoredAttributes stored { content.attributes };
        ar(stored);
    }
    {
        std::shared_ptr<ArticleAttributes> article;
        // Cereal restores shared pointers by their identity in the archive: contents that shared
        // one article share it again, and null stays null.
        ar(article);
        content.articleAttributes = std::move(article);
    }
    if (stored::loadPresence(ar)) {
        InitialGraphNodeAttributes initial;
        StoredInitialAttributes stored { initial };
        ar(stored);
        content.initialAttributes = initial;
    }
    // The dropped records sit between the initial and the import attributes. Attachments occur up
    // to version 4, reply state flags up to 6 (one set at first, one per processing step from 2
    // on), and constraint flags from 3 to 5.
    switch (version) {
    case 0:
    case 1:
        loadLegacyAttachments(ar);
        loadLegacyFlags<LegacyReplyStateFlags>(ar, 1);
        break;
    case 2:
        loadLegacyAttachments(ar);
        loadLegacyFlags<LegacyReplyStateFlags>(ar, processingStepCount);
        break;
    case 3:
    case 4:
        loadLegacyAttachments(ar);
        loadLegacyFlags<LegacyReplyStateFlags>(ar, processingStepCount);
        loadLegacyFlags<LegacyConstraintFlags>(ar, 1);
        break;
    case 5:
        loadLegacyFlags<LegacyReplyStateFlags>(ar, processingStepCount);
        loadLegacyFlags<LegacyConstraintFlags>(ar, 1);
        break;
    case 6:
        loadLegacyFlags<LegacyReplyStateFlags>(ar, processingStepCount);
        break;
    default:
        break;
    }
    if (stored::loadPresence(ar)) {
        ImportGraphNodeAttributes import;
        StoredImportAttributes stored { import };
        ar(stored);
        content.importAttributes = import;
    }
    // A version 0 content ends here; process type, process id and user data follow from version 1
    // on.
    if (version == 0) {
        return;
    }
    content.processType = static_cast<ProcessType>(loadInt32(ar));
    ar(content.processId, content.userData);
    if (version <= 3) {
        return;
    }
    // Versions 4 to 7 hold the work-step data in its old form, which is converted; later ones are
    // read directly.
    if (version <= 7) {
        content.workStepSpecificData = convertLegacyWorkStepSpecificData(loadLegacyWorkStepSpecificData(ar));
    } else {
        loadWorkStepSpecificData(ar, content.workStepSpecificData);
    }
    // The reply state maps begin with version 7, so such a content has both the old work-step data
    // and the maps.
    if (version <= 6) {
        return;
    }
    // The version the archive gives the first map holds for the others.
    std::uint32_t mapVersion = 0;
    {
        // Cereal passes load the version it remembers when the type has occurred before, so
        // mapVersion is also set for the second and later contents of an archive.
        StoredReplyStateMap stored { content.replyStateIndicators.front(), &mapVersion };
        ar(stored);
    }
    for (std::size_t i = 1; i < content.replyStateIndicators.size(); ++i) {
        StoredReplyStateMap stored { content.replyStateIndicators[i] };
        load(ar, stored, mapVersion);
    }
    // Version 8 ends with the maps. The test is for equality, so a later class version that still
    // holds this data has to be included here.
    if (version == 9) {
        ar(content.deducedData);
    }
}

} // namespace kelo
