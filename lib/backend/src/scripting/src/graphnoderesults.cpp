/*
 * Builds the nested QVariantMap and QVariantList trees that scripts see for reply states, commands
 * and joining sequences. replyStateMapValue works by position: the index of a member in the map's
 * tuple selects both the work-step type name and the row of indicator names, so tuple, enumeration
 * and table have to keep the same order. Entities of commands go through geometryEntityValue,
 * while assemblies of joining steps are passed to the referencer.
 */
#include "graphnoderesults.h"

#include "toqvariant.h"

#include <kelo/base/cam/worksteptype.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/stored/values.h>

#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <variant>

namespace kelo::backend {

namespace {

// The indicator names of each work-step type's map, in enumerator order.
const std::array<std::vector<const char*>, 11>& indicatorNames()
{
    // Built once, on the first call. The row is the work-step type and the column the indicator's
    // enumerator value: row 2, column 1 is "undetectedFeatures". Inserting a name in the middle
    // would rename the indicators after it.
    static const std::array<std::vector<const char*>, 11> names { {
        { "undefinedError" },
        { "undefinedError", "nestingFailed" },
        { "undefinedError", "undetectedFeatures", "multipleOuterContours", "unused0" },
        { "undefinedError" },
        { "undefinedError", "undetectedFeatures" },
        { "undefinedError", "multipleOuterContours", "contourInBend", "invalidBend", "undetectedFeatures" },
        { "undefinedError" },
        { "undefinedError" },
        { "undefinedError", "insufficientPackageVolume", "overweightParts" },
        { "undefinedError" },
        { "undefinedError" },
    } };
    return names;
}

template <class I, class C> QVariantMap indicatorMapValue(const cam::error::Map<I, C>& map, std::size_t typeIndex)
{
    QVariantMap indicators;
    // Throws std::out_of_range for a type index beyond the table.
    const auto& names = indicatorNames().at(typeIndex);
    // Bounded by the names as well as by the slots, so an indicator without a name is left out.
    for (std::size_t i = 0; i < cam::error::Map<I, C>::count && i < names.size(); ++i) {
        const auto& slot = map.slot(static_cast<I>(i));
        if (!slot) {
            continue;
        }
        // At most one indicator per map carries faces. It is written as an object, such as
        // {"unassignedFaceDescriptors": [4, 7]}, while the others get an empty list whose presence
        // alone says that they are set.
        if (static_cast<int>(i) == cam::error::Traits<I>::faceListIndex) {
            QVariantList faces;
            for (const std::uint32_t face : slot->unassignedFaceDescriptors) {
                faces.push_back(face);
            }
            indicators.insert(
                QString::fromLatin1(names[i]), QVariantMap { { QStringLiteral("unassignedFaceDescriptors"), faces } });
        } else {
            indicators.insert(QString::fromLatin1(names[i]), QVariantList {});
        }
    }
    return indicators;
}

QString workStepTypeName(std::size_t index)
{
    const std::string_view name = toString(static_cast<cam::WorkStepType>(index));
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

// Gives the same shape as the cereal save of GeometryEntity in geometryentityform.h, so a change
// to one form has to be made in the other too.
QVariantMap geometryEntityValue(const kelo::GeometryEntity& entity)
{
    QVariantList indices;
    for (const auto index : entity.assemblyPath.indices) {
        indices.push_back(static_cast<unsigned int>(index));
    }
    const auto* edgeDescriptor = std::get_if<nkgeo::d3::EdgeDescriptor>(&entity.descriptor);
    const bool edge = edgeDescriptor != nullptr;
    // The second alternative is read only when no edge is held; std::get throws
    // std::bad_variant_access if it is not the active one.
    const unsigned int value = edge ? static_cast<unsigned int>(*edgeDescriptor)
                                    : static_cast<unsigned int>(std::get<1>(entity.descriptor).value());
    return QVariantMap {
        { QStringLiteral("assemblyPath"), QVariantMap { { QStringLiteral("indices"), indices } } },
        { QStringLiteral("descriptor"),
            QVariantMap { { QStringLiteral("type"), edge ? QStringLiteral("edge") : QStringLiteral("face") },
                { QStringLiteral("content"), QVariantMap { { QStringLiteral("value"), value } } } } },
    };
}

} // namespace

QVariant replyStateMapValue(const cam::error::ReplyStateMap& map)
{
    QVariantMap result;
    std::size_t index = 0;
    // The fold over the comma operator visits the members strictly from left to right, which is
    // what lets a plain counter serve as their type index.
    std::apply(
        [&](const auto&... members) {
            const auto one = [&](const auto& member) {
                if (member) {
                    result.insert(workStepTypeName(index),
                        QVariantMap { { QStringLiteral("replyStateIndicators"), indicatorMapValue(*member, index) } });
                }
                // Advances for empty members too: if members 0 and 1 are empty and 2 is set, the
                // entry must still get name and row 2.
                ++index;
            };
            (one(members), ...);
        },
        map.members);
    return result;
}

QVariant commandsValue(const std::vector<cam::Command>& commands)
{
    QVariantList result;
    for (const auto& command : commands) {
        // Expects setColor: a command holding any other alternative makes std::get throw
        // std::bad_variant_access.
        const auto& setColor = std::get<cam::CommandContent<cam::CommandType::setColor>>(command);
        QVariantList entities;
        for (const auto& entity : setColor.entities) {
            entities.push_back(geometryEntityValue(entity));
        }
        result.push_back(QVariantMap {
            { QStringLiteral("type"), QStringLiteral("setColor") },
            { QStringLiteral("content"),
                QVariantMap { { QStringLiteral("entities"), entities },
                    { QStringLiteral("color"), detail::toQVariant(setColor.color) } } },
        });
    }
    return result;
}

QVariant joiningValue(const cam::joining::Joining& joining, ApiReferencer& referencer)
{
    QVariantList steps;
    for (const auto& step : joining.joiningSteps) {
        QVariantList entries;
        for (const auto& assembly : step.entries) {
            entries.push_back(QVariantMap { { QStringLiteral("assembly"),
                detail::toQVariantWithReferencer(referencer, std::shared_ptr<const nkgeo::d3::Assembly>(assembly)) } });
        }
        QVariantMap value { { QStringLiteral("entries"), entries }, { QStringLiteral("comment"), step.comment } };
        // The key is missing when the step has no orientation, whereas "entries" and "comment" are
        // always present, even if empty.
        if (step.cameraOrientation) {
            value.insert(QStringLiteral("cameraOrientation"), detail::toQVariant(*step.cameraOrientation));
        }
        steps.push_back(value);
    }
    return QVariantMap { { QStringLiteral("joiningSteps"), steps } };
}

} // namespace kelo::backend
