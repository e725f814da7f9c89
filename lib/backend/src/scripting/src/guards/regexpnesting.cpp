/*
 * Scans the source text of a regular expression once, left to right, and returns the text of an
 * error when one of five measures passes its limit, or an empty string when none does. A stack of
 * open groups carries what was found inside a group out to the group around it; the other tallies
 * run over the whole pattern and are compared only after the scan. The same check can be run over
 * the expressions a compiled unit holds, stopping at the first one refused.
 */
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

// `open` is the index of the `(`; the bounds test covers both characters read after it.
bool isLookahead(QStringView pattern, qsizetype open)
{
    return open + 2 < pattern.size() && pattern.at(open + 1) == QLatin1Char('?')
        && (pattern.at(open + 2) == QLatin1Char('=') || pattern.at(open + 2) == QLatin1Char('!'));
}

// Where a count `{n}`, `{n,}` or `{n,m}` that begins at `at` ends (its `}`),
// or `at` where none begins there (a `{` is then a character).
qsizetype countEnd(QStringView pattern, qsizetype at)
{
    // A digit must follow the `{`, so a count found ends at least two places on and `at` itself
    // can stand for none: in `a{2,5}` a start of 1 gives 5.
    if (!isQuantifier(pattern, at) || pattern.at(at) != QLatin1Char('{')) {
        return at;
    }
    bool comma = false;
    for (qsizetype i = at + 1; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('}')) {
            return i;
        }
        if (c == QLatin1Char(',') && !comma) {
            comma = true;
        } else if (!c.isDigit()) {
            return at;
        }
    }
    return at;
}

// Whether the quantifier that begins at `at` lets its group match more than
// once: `*`, `+`, `{n,}` and `{n,m}` with m above 1.
bool repeats(QStringView pattern, qsizetype at)
{
    if (!isQuantifier(pattern, at) || pattern.at(at) == QLatin1Char('?')) {
        return false;
    }
    if (pattern.at(at) != QLatin1Char('{')) {
        return true;
    }
    const qsizetype close = countEnd(pattern, at);
    if (close == at) {
        return false;
    }
    // The text between the braces: `3` gives 3 and repeats, `0,1` gives 1 and does not, `2,`
    // leaves nothing after the comma and has no upper bound.
    const QStringView count = pattern.mid(at + 1, close - at - 1);
    const qsizetype comma = count.indexOf(QLatin1Char(','));
    const QStringView most = comma < 0 ? count : count.mid(comma + 1);
    // A count too large for a number repeats too.
    bool number = false;
    // The order matters: the conversion sets `number`, which is read only after it. An overflowing
    // count converts to 0 with `number` false.
    return most.isEmpty() || most.toULongLong(&number) > 1 || !number;
}

struct Group {
    // The deepest nesting of groups with a quantifier inside it so far, and
    // of capturing groups with a quantifier that repeats them.
    int nesting = 0;
    int repeatedCaptures = 0;
    // Holds until the characters after the `(` show a lookahead or `(?:`.
    bool capturing = true;
    // One more than the `|` directly inside the group.
    qint64 alternatives = 1;
};

} // namespace

QString regExpRefusal(QStringView pattern)
{
    // Kept on the heap instead of recursing, so deeply nested groups in a pattern use no call
    // stack here.
    std::vector<Group> open;
    int deepest = 0;
    int deepestRepeatedCaptures = 0;
    int quantified = 0;
    qint64 lookaheads = 0;
    qint64 afterLookaheads = 0;
    qint64 alternatives = 0;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Inside a class, parentheses, bars and quantifiers are plain characters; an escaped `]`
        // does not close it.
        if (inClass) {
            if (c == QLatin1Char('\\')) {
                ++i;
            } else {
                inClass = c != QLatin1Char(']');
            }
            continue;
        }
        if (c == QLatin1Char('|')) {
            // A `|` outside every group is not counted.
            if (!open.empty()) {
                ++open.back().alternatives;
            }
            continue;
        }
        if (c == QLatin1Char(')') && !open.empty()) {
            const Group group = open.back();
            open.pop_back();
            int nesting = group.nesting;
            // Only looks ahead; the quantifier itself is passed over in the next turn of the loop.
            // For `(?:(a)*b)+` the inner group closes with nesting 1 and hands it out, and the
            // outer one makes it 2, while the repeated captures stay at 1.
            if (isQuantifier(pattern, i + 1)) {
                ++nesting;
                ++quantified;
            }
            int repeatedCaptures = group.repeatedCaptures;
            if (group.capturing && repeats(pattern, i + 1)) {
                ++repeatedCaptures;
            }
            deepest = std::max(deepest, nesting);
            deepestRepeatedCaptures = std::max(deepestRepeatedCaptures, repeatedCaptures);
            if (!open.empty()) {
                // The maximum, not the sum: groups side by side do not deepen one another.
                open.back().nesting = std::max(open.back().nesting, nesting);
                open.back().repeatedCaptures = std::max(open.back().repeatedCaptures, repeatedCaptures);
            }
            if (group.alternatives > 1) {
                // `(a|b|c)` adds 9; a group without a `|` adds nothing.
                alternatives += group.alternatives * group.alternatives;
            }
            continue;
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?')) {
            continue;
        }
        if (const qsizetype close = countEnd(pattern, i); close > i) {
            i = close;
            continue;
        }
        // An item of the expression, after every lookahead begun before it.
        afterLookaheads += lookaheads;
        // An escape and the character after it are one item, so `\(` opens no group. In
        // `(?=a)(?=b)c` the items add 0, 1, 1, 2 and 2, which makes 6: a lookahead's own
        // parenthesis is added before it raises the count, and closing it does not lower the
        // count.
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            inClass = true;
        } else if (c == QLatin1Char('(')) {
            open.emplace_back();
            if (isLookahead(pattern, i)) {
                ++lookaheads;
                open.back().capturing = false;
                // Steps over the `?` and the character after it, which would otherwise be read as
                // part of the group's content.
                i += 2;
            } else if (i + 2 < pattern.size() && pattern.at(i + 1) == QLatin1Char('?')
                && pattern.at(i + 2) == QLatin1Char(':')) {
                open.back().capturing = false;
                i += 2;
            }
        }
    }
    // A measure equal to its limit passes; where several are exceeded, the first in this order is
    // reported.
    if (deepest > maxQuantifiedNesting) {
        return QStringLiteral("Invalid regular expression: groups with a quantifier nested %1 deep, more than the "
                              "engine holds (%2)")
            .arg(deepest)
            .arg(maxQuantifiedNesting);
    }
    if (deepestRepeatedCaptures > maxRepeatedCaptureNesting) {
        return QStringLiteral("Invalid regular expression: capturing groups with a quantifier that repeats them "
                              "nested %1 deep, more than the engine holds (%2)")
            .arg(deepestRepeatedCaptures)
            .arg(maxRepeatedCaptureNesting);
    }
    if (quantified > maxQuantifiedGroups) {
        return QStringLiteral(
            "Invalid regular expression: %1 groups with a quantifier, more than the engine holds (%2)")
            .arg(quantified)
            .arg(maxQuantifiedGroups);
    }
    if (afterLookaheads > maxItemsAfterLookaheads) {
        return QStringLiteral("Invalid regular expression: %1 items after lookahead assertions, each counted once "
                              "for every assertion begun before it, more than the engine holds (%2)")
            .arg(afterLookaheads)
            .arg(maxItemsAfterLookaheads);
    }
    if (alternatives > maxGroupAlternatives) {
        return QStringLiteral("Invalid regular expression: %1 alternatives in groups, each group's counted by their "
                              "square, more than the engine holds (%2)")
            .arg(alternatives)
            .arg(maxGroupAlternatives);
    }
    return {};
}

QString regExpRefusal(const QV4::CompiledData::Unit& unit)
{
    for (quint32 i = 0; i < unit.regexpTableSize; ++i) {
        const int string = static_cast<int>(unit.regexpAt(static_cast<int>(i))->stringIndex);
        // The refusal owns its text, so it outlives the string the pattern is viewed in.
        if (QString refusal = regExpRefusal(unit.stringAtInternal(string)); !refusal.isEmpty()) {
            return refusal;
        }
    }
    return {};
}

} // namespace kelo::backend
