/*
 * Implements the bend methods that scripts call: choosing die groups, listing bend zones, and
 * computing the zones and contour segments that lower dies affect. Each public method runs its
 * body inside invoke, turns its QVariant arguments into native values with readScriptArgument, and
 * passes them to an Impl method that does the work and converts the result back. Input is refused
 * in two ways: unreadable text raises a ConversionException, while readable but inconsistent
 * values emit throwErrorSignal and return an empty list. The zone methods share
 * checkAffectDistances, which has to succeed before a bend descriptor may be used as an index.
 */
#include "jsbend.h"

#include "apireadonlyvector.h"
#include "benddiechoiceforms.h"
#include "dieselector.h"
#include "fromqvariant.h"
#include "geometrychecks.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/base/cam/bendaffectzones.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kelo::backend {

namespace {

template <class T> std::vector<T> list(ApiReferencer* referencer, const QVariant& value)
{
    const auto loaded = detail::fromQVariant<ApiReadonlyVector<T>>(referencer, value);
    return std::vector<T>(loaded.begin(), loaded.end());
}

// Linear search by exact identifier; an empty list contains nothing.
template <class Row> bool contains(const std::vector<Row>& rows, const QString& identifier)
{
    return std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return row.identifier == identifier; });
}

using TwoDimRepRef = std::shared_ptr<const cam::TwoDimRepresentation>;

// A text that reads as no number is no number. The value archive would read
// it as 0, and the die selection would then choose dies for a bend of radius
// 0 (or a sheet of thickness 0) that nobody asked for.
bool isNonNumericText(const QVariant& value)
{
    // Only strings are judged here. Numbers, maps and null values answer false and are left to the
    // typed read that follows.
    if (value.userType() != QMetaType::QString) {
        return false;
    }
    bool ok = false;
    value.toString().toDouble(&ok);
    return !ok;
}

// Has to run before the typed reads of the same arguments, because after them a text that became 0
// can't be told from a real 0.
void refuseNonNumericText(const QVariant& innerRadius, const QVariant& query)
{
    if (isNonNumericText(detail::plainScriptValue(innerRadius))) {
        // The exception gets the address of the caller's argument, which is still alive when this
        // function unwinds; the address of a local would dangle.
        throw detail::ConversionException(typeid(double), &innerRadius, {}, "a string");
    }
    const QVariant plainQuery = detail::plainScriptValue(query);
    // Only a plain map has members to look at by name. Any other kind of query is left to the
    // typed read.
    if (plainQuery.userType() != QMetaType::QVariantMap) {
        return;
    }
    const QVariantMap members = plainQuery.toMap();
    for (const char* name : { "thickness", "bendAngle", "maxOpeningWidth" }) {
        // constFind tells an absent member from a present one. Absent members are not refused
        // here, so a query holding only a thickness passes if that thickness is numeric.
        const auto member = members.constFind(QString::fromLatin1(name));
        if (member != members.constEnd() && isNonNumericText(detail::plainScriptValue(*member))) {
            throw detail::ConversionException(typeid(DieSelector::Query), &query, name, "a string");
        }
    }
}

} // namespace

JsBend::JsBend(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsBend::~JsBend() = default;

// Reads the six arguments and hands them on as one DieSelector::Input plus query and radius.
QVariant JsBend::selectDieGroups(const QVariant& options, const QVariant& upperDieGroups,
    const QVariant& lowerDieGroups, const QVariant& dieGroupPriorities, const QVariant& query,
    const QVariant& innerRadius)
{
    static constexpr std::string_view method = "selectDieGroups";
    return invoke(method, [&]() -> QVariant {
        refuseNonNumericText(innerRadius, query);
        // The number in the template arguments is the argument's position in the method's
        // ScriptMethods row, counted from 0: 5 is the radius, read as double. Reordering the
        // parameters means changing the row and these numbers together.
        const auto radius = readScriptArgument<JsBend, "selectDieGroups", 5>(referencer(), innerRadius);
        const auto q = readScriptArgument<JsBend, "selectDieGroups", 4>(referencer(), query);
        DieSelector::Input input;
        // The remaining arguments are read from last to first, so when several are unreadable, the
        // order of these statements decides which one is reported.
        input.dieGroupPriorities
            = elementsOf(readScriptArgument<JsBend, "selectDieGroups", 3>(referencer(), dieGroupPriorities));
        input.lowerDieGroups
            = elementsOf(readScriptArgument<JsBend, "selectDieGroups", 2>(referencer(), lowerDieGroups));
        input.upperDieGroups
            = elementsOf(readScriptArgument<JsBend, "selectDieGroups", 1>(referencer(), upperDieGroups));
        input.options = elementsOf(readScriptArgument<JsBend, "selectDieGroups", 0>(referencer(), options));
        // input is moved because it is not used again; the callee owns its lists.
        return selectDieGroupsImpl(std::move(input), q, radius);
    });
}

// Checks that each option refers to submitted die groups, then runs the selection. With no options
// the check passes trivially and the selector gets the empty list.
QVariant JsBend::selectDieGroupsImpl(DieSelector::Input input, const DieSelector::Query& q, double radius)
{
    // input is this method's own copy, so setting the flag does not reach the caller.
    input.addNeutralAxisChoice = true;
    // An option of unknown dies is a fault of the caller, not a bend that
    // no die can make: it ends the script rather than answering nothing.
    for (const auto& option : input.options) {
        // With upper groups "A" and "B", an option naming "C" ends here. The first bad option
        // stops the loop, so one call emits one error at most.
        if (!contains(input.upperDieGroups, option.upperDieGroupId)) {
            emit throwErrorSignal(QStringLiteral("cam.bend.selectDieGroups(): Invalid option submitted. Expecting "
                                                 "upperDieGroup of each option to be part of submitted "
                                                 "upperDieGroups"));
            // The signal does not end this function; the return is what keeps the selector from
            // running on an unknown die group.
            return QVariantList();
        }
        if (!contains(input.lowerDieGroups, option.lowerDieGroupId)) {
            emit throwErrorSignal(QStringLiteral("cam.bend.selectDieGroups(): Invalid option submitted. Expecting "
                                                 "lowerDieGroup of each option to be part of submitted "
                                                 "lowerDieGroups"));
            return QVariantList();
        }
    }
    return detail::toQVariant(DieSelector::select(input, q, radius));
}

// Goes through the entries twice: first for the range of the descriptors, then for the shape of
// the bend lines. One bad entry refuses the whole call, and an empty list of entries is accepted.
bool JsBend::checkAffectDistances(std::string_view method, const cam::TwoDimRepresentation& rep,
    const std::vector<BendDieAffectDistanceEntry>& entries)
{
    // With three bend lines, descriptors 0 to 2 pass and 3 fails; -1 becomes 4294967295 and fails
    // by the same comparison.
    for (const auto& entry : entries) {
        // A negative descriptor reads as a huge unsigned one: no bend line.
        if (static_cast<std::uint32_t>(entry.bendDescriptor) >= rep.bendLines.size()) {
            emit throwErrorSignal(
                QStringLiteral("cam.bend.computeLowerDieAffectZones(): At least one bendDescriptor is invalid"));
            return false;
        }
    }
    for (const auto& entry : entries) {
        // Indexing is in range only because the first loop has finished for all entries. Entries
        // with a distance below cam::minAffectDistance, and empty bend lines, are let through.
        const auto& line = rep.bendLines[static_cast<std::size_t>(entry.bendDescriptor)];
        // A zone runs along the chord of its bend line: a closed or pointlike
        // line has no direction, and its zone would be made of not-a-number.
        if (entry.affectDistance >= cam::minAffectDistance && !line.empty() && !cam::hasChord(line)) {
            // The length is passed along because a string_view need not end in a null character.
            emit throwErrorSignal(QStringLiteral("cam.bend.") + QString::fromLatin1(method.data(), int(method.size()))
                + QStringLiteral("(): The bend line of bendDescriptor %1 has no length").arg(entry.bendDescriptor));
            return false;
        }
    }
    return true;
}

QVariant JsBend::extractBendZones(const QVariant& twoDimRep)
{
    return invoke("extractBendZones", [&] {
        // rep stays a local of the lambda so that the handle lives until the Impl method, which
        // takes a reference, has returned.
        const auto rep = readScriptArgument<JsBend, "extractBendZones", 0>(referencer(), twoDimRep);
        return extractBendZonesImpl(*rep);
    });
}

// Flattens the lists of zones into one list, keeping their order. The result no longer shows which
// inner list a polygon came from.
QVariant JsBend::extractBendZonesImpl(const cam::TwoDimRepresentation& rep)
{
    // Counting first lets the vector allocate once: inner lists of 2, 0 and 3 zones reserve 5
    // places.
    std::size_t count = 0;
    for (const auto& zones : rep.bendZones) {
        count += zones.size();
    }
    std::vector<nkgeo::d2::InnerOuterPolygon> all;
    all.reserve(count);
    for (const auto& zones : rep.bendZones) {
        all.insert(all.end(), zones.begin(), zones.end());
    }
    return detail::toQVariant(all);
}

QVariant JsBend::computeLowerDieAffectZones(const QVariant& twoDimRep, const QVariant& bendDieAffectDistances)
{
    static constexpr std::string_view method = "computeLowerDieAffectZones";
    return invoke(method, [&] {
        // The entries are read before the representation, so if both are unreadable, the entries
        // are the ones reported.
        const auto entries = elementsOf(
            readScriptArgument<JsBend, "computeLowerDieAffectZones", 1>(referencer(), bendDieAffectDistances));
        const auto rep = readScriptArgument<JsBend, "computeLowerDieAffectZones", 0>(referencer(), twoDimRep);
        return computeLowerDieAffectZonesImpl(method, *rep, entries);
    });
}

QVariant JsBend::computeLowerDieAffectZonesImpl(std::string_view method, const cam::TwoDimRepresentation& rep,
    const std::vector<BendDieAffectDistanceEntry>& entries)
{
    std::vector<nkgeo::d2::Polygon> zones;
    // zones is still empty here, so a refused call returns an empty list of the usual type.
    if (!checkAffectDistances(method, rep, entries)) {
        return detail::toQVariant(zones);
    }
    for (const auto& entry : entries) {
        // An entry may yield no zone and is then skipped. The result can thus be shorter than the
        // entries, and positions in the two lists need not match. Two entries for one bend are
        // handled separately and can give two zones.
        auto zone = cam::lowerDieAffectZone(
            rep.bendLines[static_cast<std::size_t>(entry.bendDescriptor)], entry.affectDistance);
        if (zone) {
            zones.push_back(std::move(*zone));
        }
    }
    return detail::toQVariant(zones);
}

QVariant JsBend::affectedSegments(const QVariant& twoDimRep, const QVariant& bendDieAffectDistances)
{
    static constexpr std::string_view method = "affectedSegments";
    return invoke(method, [&] {
        const auto entries
            = elementsOf(readScriptArgument<JsBend, "affectedSegments", 1>(referencer(), bendDieAffectDistances));
        const auto rep = readScriptArgument<JsBend, "affectedSegments", 0>(referencer(), twoDimRep);
        return affectedSegmentsImpl(method, *rep, entries);
    });
}

// Turns the entries into one distance per bend line and lets cam::affectedContourSegments find the
// segments for all bends in a single call.
QVariant JsBend::affectedSegmentsImpl(std::string_view method, const cam::TwoDimRepresentation& rep,
    const std::vector<BendDieAffectDistanceEntry>& entries)
{
    std::vector<SegmentContent> segments;
    // Must come before the loop that writes into distances, since that loop indexes by descriptor
    // without a check of its own.
    if (!checkAffectDistances(method, rep, entries)) {
        return detail::toQVariant(segments);
    }
    // A later entry for the same bend wins.
    std::vector<double> distances(rep.bendLines.size(), 0.0);
    // Bends without an entry keep 0.0. With three bend lines, the entries (1, 4.0) and (1, 6.0)
    // give {0.0, 6.0, 0.0}.
    for (const auto& entry : entries) {
        distances[static_cast<std::size_t>(entry.bendDescriptor)] = entry.affectDistance;
    }
    // distances runs parallel to rep.bendLines, one value per line in the same order.
    for (const auto& s : cam::affectedContourSegments(rep, distances)) {
        segments.push_back(toSegmentContent(s));
    }
    return detail::toQVariant(segments);
}

} // namespace kelo::backend
