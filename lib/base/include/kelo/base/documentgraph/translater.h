#pragma once
// Display names of work-step types, units and process types, translated when
// they are asked for.

#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/documentgraph/unit.h>

#include <QString>

#include <utility>
#include <vector>

namespace kelo {

class Translater {
public:
    using WorkStepTypeName = std::pair<cam::WorkStepType, QString>;
    using UnitName = std::pair<Unit, QString>;
    using ProcessTypeName = std::pair<ProcessType, QString>;

    // Each list is looked up in the catalogues installed now; a key without a
    // translation stands as the name.
    static std::vector<WorkStepTypeName> workStepTypeNames();
    // Currency, density, angle and area names are the same in every language.
    static std::vector<UnitName> unitNames();
    // Never translated.
    static std::vector<UnitName> unitSymbols();
    static std::vector<ProcessTypeName> processTypeNames();
    // "name [unit]".
    static QString nameWithUnit(const QString& name, const QString& unit);

    // Built once from processTypeNames(), so the names of one object come from
    // one catalogue.
    Translater();

    // The identifier text of the type when no pair names it.
    QString processTypeName(ProcessType type) const;

private:
    std::vector<ProcessTypeName> m_processTypeNames;
};

} // namespace kelo
