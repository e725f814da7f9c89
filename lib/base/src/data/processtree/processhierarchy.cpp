#include <kelo/base/data/processtree/processhierarchy.h>
#include <kelo/base/data/processtree/processtypehierarchy.h>

#include <QHash>

#include <array>

namespace kelo {

namespace {

// The resolution of one row given the position of its parent candidate
// (rowCount when no row carries the parentIdentifier).
std::optional<std::size_t> resolveParent(const ProcessRow& row, const ProcessRows& rows, std::size_t candidate)
{
    if (!isProcessTypeInRange(row.type)) {
        return std::nullopt;
    }
    const ProcessType parentType = parentProcessType(row.type);
    if (candidate == rows.size()) {
        if (row.parentIdentifier.isEmpty() && parentType == ProcessType::undefined) {
            return candidate;
        }
        return std::nullopt;
    }
    const ProcessType candidateType = rows[candidate].type;
    if (candidateType == parentType || candidateType == row.type) {
        return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::size_t> findParentProcess(const ProcessRow& row, const ProcessRows& rows)
{
    std::size_t candidate = 0;
    while (candidate < rows.size() && rows[candidate].identifier != row.parentIdentifier) {
        ++candidate;
    }
    return resolveParent(row, rows, candidate);
}

bool isValidProcessHierarchy(const ProcessRows& rows)
{
    // The first row of each identifier, so that a table of thousands of rows is
    // checked in one pass rather than one scan per row.
    QHash<QString, std::size_t> firstOfIdentifier;
    firstOfIdentifier.reserve(static_cast<int>(rows.size()));
    // insert() replaces an earlier entry: going backwards leaves the first row.
    for (std::size_t i = rows.size(); i-- > 0;) {
        firstOfIdentifier.insert(rows[i].identifier, i);
    }

    std::array<int, processTypeCount> roots {};
    std::array<int, processTypeCount> baseRows {};
    for (const ProcessRow& row : rows) {
        if (!isProcessTypeInRange(row.type) || row.type == ProcessType::undefined) {
            return false;
        }
        const auto candidate = firstOfIdentifier.value(row.parentIdentifier, rows.size());
        const auto parent = resolveParent(row, rows, candidate);
        if (!parent) {
            return false;
        }
        const auto typeIndex = static_cast<std::size_t>(row.type);
        if (*parent == rows.size()) {
            if (++roots[typeIndex] > 1) {
                return false;
            }
            continue;
        }
        if (row.parentIdentifier.isEmpty()) {
            return false;
        }
        if (rows[*parent].type == parentProcessType(row.type) && ++baseRows[typeIndex] > 1) {
            return false;
        }
    }
    return true;
}

} // namespace kelo
