#pragma once
// Display names of process types, translated when they are asked for.

#include <kelo/base/documentgraph/processtype.h>

#include <QString>

#include <utility>
#include <vector>

namespace kelo {

class Translater {
public:
    using ProcessTypeName = std::pair<ProcessType, QString>;

    // One pair per process type, looked up in the catalogue installed now; a key
    // without a translation stands as the name.
    static std::vector<ProcessTypeName> processTypeNames();

    // Built once from processTypeNames(), so the names of one object come from
    // one catalogue.
    Translater();

    // The identifier text of the type when no pair names it.
    QString processTypeName(ProcessType type) const;

private:
    std::vector<ProcessTypeName> m_processTypeNames;
};

} // namespace kelo
