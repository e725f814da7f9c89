#pragma once
// What of a regular expression's source the engine's expression compiler
// cannot hold. Its compiler and matcher recurse into every group that has a
// quantifier, a call of their own a level, and keep, for every such group,
// state of a size growing with all the others: groups with quantifiers
// nested a few hundred deep end the program when the expression is matched,
// and a few thousand of them end it, or take gigabytes, when it is compiled
// (the other groups are taken in line). Its matcher takes longer than any
// run's limit, in its own loop, on capturing groups with a quantifier that
// repeats them (`*`, `+`, `{n,}`, `{n,m}` with m above 1) nested a hundred
// deep, where sixty deep take milliseconds. Its compiler to machine code keeps,
// for every lookahead assertion (`(?=`, `(?!`), the ways out of every item
// after it up to the next one that can go back (an item with a quantifier
// or a group of alternatives), so that its memory grows with the assertions
// times the items after them (some 15 bytes for each: ten thousand
// assertions side by side take 250 MB, forty thousand 3.3 GB); and it takes
// time growing with the square of the alternatives of every group (a group
// of 64,000 alternatives 4 seconds), in its own loop, which no limit of a
// run stops. The source is read as the engine's parser reads it: a
// backslash escapes the character after it, a character class holds no
// group, a group closed by `)` and followed by `*`, `+`, `?` or `{` and a
// digit has a quantifier; every character, escape, class and group is an
// item, and each is counted once for every lookahead begun before it (where
// the compiler counts only those up to the next item that can go back).

#include <QString>
#include <QStringView>
#include <QtGlobal>

QT_BEGIN_NAMESPACE
namespace QV4::CompiledData {
struct Unit;
} // namespace QV4::CompiledData
QT_END_NAMESPACE

namespace kelo::backend {

// The most groups with a quantifier nested in one another, and in all.
constexpr int maxQuantifiedNesting = 128;
constexpr int maxQuantifiedGroups = 1000;
// The most capturing groups with a quantifier that repeats them nested in
// one another.
constexpr int maxRepeatedCaptureNesting = 64;
// The most items after lookahead assertions, each counted once for every
// assertion begun before it (a thousand assertions side by side), and the
// most alternatives of groups, each group's counted by their square (a
// group of ten thousand alternatives).
constexpr qint64 maxItemsAfterLookaheads = 1000000;
constexpr qint64 maxGroupAlternatives = 100000000;

// Why the engine is not to compile `pattern`: a message naming what it holds
// and the most the engine holds; empty where it may be compiled.
QString regExpRefusal(QStringView pattern);

// regExpRefusal of the first of the regular expressions written in the
// source the engine's compiler made `unit` of that it is not to compile.
QString regExpRefusal(const QV4::CompiledData::Unit& unit);

} // namespace kelo::backend
