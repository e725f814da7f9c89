#include "data/usertables/defaults/defaultdiegroups.h"

#include "data/usertables/defaults/anytableof.h"

namespace kelo {

using rowapi::Type;

namespace {

struct Group {
    const char* identifier;
    const char* exportIdentifier;
    double size;
};

// The export identifiers are the tool makers' names; they do not follow from
// the numbers, and some tools have none.
constexpr Group upperGroups[] = {
    { "Trumpf_OWR0.5", "OW210/S R0.5/28 H239.8", 0.5 },
    { "Trumpf_OWR1.0", "OW210/S R1/28 H240", 1.0 },
    { "Trumpf_OWR2.0", "OW200/K R2/86 H119.2", 2.0 },
    { "Trumpf_OWR2.3", "OW200/K R2.3/86 H119", 2.3 },
    { "Trumpf_OWR3.0", "OW200/K R3/86 H118.7", 3.0 },
    { "Trumpf_OWR4.0", "OW203/K R4/60 H120", 4.0 },
    { "Trumpf_OWR5.0", "OW203/K R5/60 H118.8", 5.0 },
    { "Trumpf_OWR6.0", "OW203/K R6/60 H117.6", 6.0 },
    { "Trumpf_OWR8.0", "", 8.0 },
    { "Trumpf_OWR10.0", "R10", 10.0 },
    { "Trumpf_OWR20.0", "R20", 20.0 },
};

constexpr Group lowerGroups[] = {
    { "Trumpf_EVG04W30", "EV/S W4/30 R0.6", 4 },
    { "Trumpf_EVG05W30", "EV/S W5/30 R0.6", 5 },
    { "Trumpf_EVG06W30", "EV001 W6/30 R0.6", 6 },
    { "Trumpf_EVG08W30", "EV002 W8/30 R1", 8 },
    { "Trumpf_EVG10W30", "EV003 W10/30 R1", 10 },
    { "Trumpf_EVG12W30", "EV004 W12/30 R1", 12 },
    { "Trumpf_EVG16W30", "EV005 W16/30 R1.6", 16 },
    { "Trumpf_EVG20W30", "EV006 W20/30 R2", 20 },
    { "Trumpf_EVG24W30", "EV007 W24/30 R2.5", 24 },
    { "Trumpf_EVG30W30", "EV027 W30/86 R3", 30 },
    { "Trumpf_EVG40W30", "EV028 W40/86 R3", 40 },
    { "Trumpf_EVG50W30", "EV029 W50/86 R3", 50 },
    { "Trumpf_EVG60W80", "EV W60/80 R5", 60 },
    { "Trumpf_EVG70W80", "EV W70/80 R5", 70 },
    { "Trumpf_EVG80W80", "EV W80/80 R5", 80 },
    { "Trumpf_EVG90W80", "EV W90/80 R8", 90 },
    { "Trumpf_EVG100W80", "EV W100/80 R8", 100 },
    { "Trumpf_EVG120W80", "", 120 },
    { "Trumpf_EVG140W80", "", 140 },
    { "Trumpf_EVG160W80", "", 160 },
};

template <Type N, std::size_t Count> rowapi::AnyTable groupTable(const Group (&groups)[Count])
{
    rowapi::Rows<N> rows;
    rows.reserve(Count);
    for (const Group& group : groups) {
        const QString identifier = QString::fromLatin1(group.identifier);
        rows.push_back({ identifier, identifier, QString::fromLatin1(group.exportIdentifier), group.size });
    }
    return detail::anyTableOf<N>(std::move(rows));
}

} // namespace

rowapi::AnyTable defaultUpperDieGroupTable()
{
    return groupTable<Type::upperDieGroup>(upperGroups);
}

rowapi::AnyTable defaultLowerDieGroupTable()
{
    return groupTable<Type::lowerDieGroup>(lowerGroups);
}

} // namespace kelo
