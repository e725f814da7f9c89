#include "guards/regexpnesting.h"

#include <QtQml/private/qv4compileddata_p.h>

#include <algorithm>
#include <vector>

namespace kelo::backend {

namespace {

bool isQuantifier(QStringView pattern, qsizetype at)
{
    if (at >= pattern.size()) {
        return false;
    }
    const QChar c = pattern.at(at);
    if (c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?')) {
        return true;
    }
    return c == QLatin1Char('{') && at + 1 < pattern.size() && pattern.at(at + 1).isDigit();
}

} // namespace

QString regExpRefusal(QStringView pattern)
{
    // For every open group, the deepest nesting of groups with a quantifier
    // inside it so far.
    std::vector<int> open;
    int deepest = 0;
    int quantified = 0;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (inClass) {
            inClass = c != QLatin1Char(']');
        } else if (c == QLatin1Char('[')) {
            inClass = true;
        } else if (c == QLatin1Char('(')) {
            open.push_back(0);
        } else if (c == QLatin1Char(')') && !open.empty()) {
            int nesting = open.back();
            open.pop_back();
            if (isQuantifier(pattern, i + 1)) {
                ++nesting;
                ++quantified;
            }
            deepest = std::max(deepest, nesting);
            if (!open.empty()) {
                open.back() = std::max(open.back(), nesting);
            }
        }
    }
    if (deepest > maxQuantifiedNesting) {
        return QStringLiteral("Invalid regular expression: groups with a quantifier nested %1 deep, more than the "
                              "engine holds (%2)")
            .arg(deepest)
            .arg(maxQuantifiedNesting);
    }
    if (quantified > maxQuantifiedGroups) {
        return QStringLiteral(
            "Invalid regular expression: %1 groups with a quantifier, more than the engine holds (%2)")
            .arg(quantified)
            .arg(maxQuantifiedGroups);
    }
    return {};
}

QString regExpRefusal(const QV4::CompiledData::Unit& unit)
{
    for (quint32 i = 0; i < unit.regexpTableSize; ++i) {
        const int string = static_cast<int>(unit.regexpAt(static_cast<int>(i))->stringIndex);
        if (QString refusal = regExpRefusal(unit.stringAtInternal(string)); !refusal.isEmpty()) {
            return refusal;
        }
    }
    return {};
}

} // namespace kelo::backend
