/*
 * Replaces matches in two passes over data the engine's own functions deliver. findMatches runs
 * the kept exec over the whole text first and records start and end offsets in two parallel
 * vectors and the groups' values in one flat script array; replaceByText and replaceByFunction
 * then go through these records and join the text between matches with the replacements.
 * keepReplaceByFunction has to run before either of them, as without the kept functions both
 * return nullopt. A null optional means that nothing was walked, while a stopped walk or an error
 * gives an engaged optional, so the two must not be confused.
 */
#include "guards/replacebyfunction.h"

#include "guards/builtinlookup.h"
#include "guards/builtinwalk.h"
#include "guards/regexplastmatch.h"
#include "guards/scriptstackguards.h"

#include <QString>
#include <QtQml/private/qv4scopedvalue_p.h>

#include <algorithm>
#include <vector>

namespace kelo::backend {

namespace {

// Keys under which keepReplaceByFunction stores the two functions and the walks look them up
// again; both sides have to use the same ones.
const char* const execName = "_keloReplaceExec";
const char* const globalName = "_keloReplaceGlobal";

// The engine's own entry of a kept built-in, behind the stack check of its
// calls: the engine's replace calls its exec and reads the flag without one.
QV4::ReturnedValue callOwn(
    const QV4::FunctionObject* function, const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    return engineCall(function->d()->jsCall)(function, thisObject, argv, argc);
}

// Asks the kept getter rather than the property `global`, so that a script's redefinition of it is
// not consulted. Only reads the expression: a refusal here leaves its lastIndex untouched.
bool takesWalk(QV4::ExecutionEngine* engine, QV4::Object* expression)
{
    QV4::Scope scope(engine);
    QV4::ScopedFunctionObject global(scope, keptBuiltin(engine, globalName));
    if (!global || !QV4::ScopedValue(scope, callOwn(global, expression, nullptr, 0))->toBoolean()) {
        return false;
    }
    QV4::ScopedProperty property(scope);
    // findMatches writes lastIndex before every search, so an accessor or a read-only property is
    // turned down before the first write.
    const QV4::PropertyAttributes attributes
        = expression->getOwnProperty(engine->id_lastIndex()->toPropertyKey(), property);
    return attributes.isData() && attributes.isWritable();
}

} // namespace

void keepReplaceByFunction(QV4::ExecutionEngine* engine)
{
    QV4::Scope scope(engine);
    QV4::ScopedString exec(scope, engine->newIdentifier(QStringLiteral("exec")));
    keepBuiltin(engine, execName, QV4::ScopedValue(scope, engine->regExpPrototype()->get(exec)));
    QV4::ScopedString global(scope, engine->newIdentifier(QStringLiteral("global")));
    QV4::ScopedProperty accessor(scope);
    // Read as an own property, since a plain get would call the getter on the prototype instead of
    // handing over the getter itself.
    engine->regExpPrototype()->getOwnProperty(global->toPropertyKey(), accessor);
    keepBuiltin(engine, globalName, QV4::Value::fromHeapObject(accessor->getter()));
}

namespace {

// Every match of the expression in the text, by the engine's own exec, with
// its start, its end and its groups' values (`values` a match, the match
// itself first); false where the walk was stopped or an error thrown, its
// value in `ended`.
bool findMatches(QV4::ExecutionEngine* engine, QV4::Object* expression, const QV4::String* text,
    std::vector<uint>& starts, std::vector<uint>& ends, QV4::ArrayObject* groups, int& values,
    QV4::ReturnedValue& ended)
{
    QV4::Scope scope(engine);
    QV4::ScopedFunctionObject exec(scope, keptBuiltin(engine, execName));
    uint groupCount = 0;
    QV4::ScopedObject match(scope);
    QV4::ScopedValue value(scope);
    // Stays undefined where the walk is stopped or exec throws; only a refused write of lastIndex
    // puts another value here.
    ended = QV4::Encode::undefined();
    {
        // The engine's replace finds its matches without exec: the last match
        // that exec keeps is given back before the replacement is made.
        KeptLastMatch lastMatch(scope);
        BuiltinWalk walk(engine);
        for (uint offset = 0;;) {
            if (walk.stopped()) {
                return false;
            }
            // exec of a global expression begins its search at lastIndex, so this write is what
            // moves the walk along.
            if (!expression->put(engine->id_lastIndex(), QV4::Value::fromUInt32(offset))) {
                ended = engine->throwTypeError();
                return false;
            }
            match = callOwn(exec, expression, text, 1);
            if (engine->hasException) {
                return false;
            }
            // exec gives null when nothing more matches, also once the offset lies past the end of
            // the text; this is the loop's only regular way out.
            if (!match) {
                break;
            }
            // The same for every match of one expression, which is what lets `groups` be flat.
            // Without a match it keeps the caller's 1.
            values = static_cast<int>(match->getLength());
            value = match->get(engine->id_index());
            starts.push_back(value->toUInt32());
            // exec has just set lastIndex to the end of its match, so the end needs no computing
            // from the matched text.
            value = expression->get(engine->id_lastIndex());
            ends.push_back(value->toUInt32());
            for (int n = 1; n < values; ++n) {
                value = match->get(QV4::PropertyKey::fromArrayIndex(static_cast<uint>(n)));
                groups->arraySet(groupCount++, value);
            }
            // Moves on by at least one, or an empty match would be found forever: `x*` on "ab"
            // matches empty at 0, 1 and 2, and the search from 3 gives null.
            offset = std::max(offset + 1, ends.back());
        }
    }
    if (!expression->put(engine->id_lastIndex(), QV4::Value::fromInt32(0))) {
        ended = engine->throwTypeError();
        return false;
    }
    return true;
}

// A replacement text with its $ patterns filled in, as the engine fills them
// in for String.prototype.replace: $$, $&, $`, $', and $n or $nn, read as
// two digits where they name a group, of a group that exists (one that
// matched nothing gives nothing); anything else as written.
void appendReplacement(QString& result, const QString& source, uint start, uint end, const QV4::Value* groups,
    int groupCount, const QString& replacement)
{
    const int length = static_cast<int>(replacement.size());
    for (int i = 0; i < length; ++i) {
        const QChar c = replacement.at(i);
        // A `$` in last place has nothing after it and is written as it is; past this check,
        // reading the character at i + 1 is in range.
        if (c != QLatin1Char('$') || i == length - 1) {
            result += c;
            continue;
        }
        const ushort next = replacement.at(i + 1).unicode();
        if (next == '$') {
            result += QLatin1Char('$');
            ++i;
        } else if (next == '&') {
            result += QStringView(source).mid(static_cast<int>(start), static_cast<int>(end - start));
            ++i;
        } else if (next == '`') {
            result += QStringView(source).left(static_cast<int>(start));
            ++i;
        } else if (next == '\'') {
            result += QStringView(source).mid(static_cast<int>(end));
            ++i;
        } else if (next >= '0' && next <= '9') {
            // Groups are counted with the match itself, as 1 + their number.
            int group = next - '0';
            int skip = 1;
            if (i < length - 2) {
                const ushort second = replacement.at(i + 2).unicode();
                // With 3 groups, `$12` fails this test (12 is not below 4) and is read as group 1
                // followed by a plain "2"; with 12 groups it is group 12. `$01` is group 1.
                if (second >= '0' && second <= '9' && group * 10 + second - '0' < groupCount + 1) {
                    group = group * 10 + second - '0';
                    skip = 2;
                }
            }
            if (group > 0 && group < groupCount + 1) {
                i += skip;
                // A group that took no part in the match is undefined and has no string value, so
                // the pattern vanishes from the result.
                if (const QV4::String* text = groups[group - 1].stringValue()) {
                    result += text->toQString();
                }
            } else {
                // Only the `$` is written and `i` is not moved past the digits, so the next rounds
                // copy them: `$0` comes out as `$0`.
                result += c;
            }
        } else {
            result += c;
        }
    }
}

} // namespace

std::optional<QV4::ReturnedValue> replaceByText(
    QV4::ExecutionEngine* engine, QV4::Object* expression, const QV4::String* text, const QV4::Value& replacement)
{
    QV4::Scope scope(engine);
    // The only return of nullopt, ahead of any write to the expression.
    if (!QV4::ScopedFunctionObject(scope, keptBuiltin(engine, execName)) || !takesWalk(engine, expression)) {
        return std::nullopt;
    }
    std::vector<uint> starts;
    std::vector<uint> ends;
    QV4::ScopedArrayObject groups(scope, engine->newArrayObject());
    int values = 1;
    QV4::ReturnedValue ended = QV4::Encode::undefined();
    if (!findMatches(engine, expression, text, starts, ends, groups, values, ended)) {
        return ended;
    }
    // Converted once every match is found, as the engine converts it.
    const QString replacementText = replacement.toQString();
    // Converting an object can run script code, which may throw.
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const QString source = text->toQString();
    const int groupCount = values - 1;
    QV4::Value* matchGroups = scope.alloc(std::max(groupCount, 1));
    QString result;
    uint lastEnd = 0;
    uint group = 0;
    BuiltinWalk walk(engine);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        // `group` runs on across matches: with two groups, the first match takes entries 0 and 1,
        // the second 2 and 3.
        for (int n = 0; n < groupCount; ++n) {
            matchGroups[n] = groups->get(QV4::PropertyKey::fromArrayIndex(group++));
        }
        result += QStringView(source).mid(static_cast<int>(lastEnd), static_cast<int>(starts[i] - lastEnd));
        appendReplacement(result, source, starts[i], ends[i], matchGroups, groupCount, replacementText);
        lastEnd = ends[i];
    }
    // The rest after the last match, or the whole text where there was none.
    result += QStringView(source).mid(static_cast<int>(lastEnd));
    return engine->newString(result)->asReturnedValue();
}

std::optional<QV4::ReturnedValue> replaceByFunction(QV4::ExecutionEngine* engine, QV4::Object* expression,
    const QV4::String* text, const QV4::FunctionObject* replacement)
{
    QV4::Scope scope(engine);
    if (!QV4::ScopedFunctionObject(scope, keptBuiltin(engine, execName)) || !takesWalk(engine, expression)) {
        return std::nullopt;
    }
    const QString source = text->toQString();
    std::vector<uint> starts;
    std::vector<uint> ends;
    QV4::ScopedArrayObject groups(scope, engine->newArrayObject());
    int values = 1;
    QV4::ReturnedValue ended = QV4::Encode::undefined();
    if (!findMatches(engine, expression, text, starts, ends, groups, values, ended)) {
        return ended;
    }
    QString result;
    // Room for the match, its groups, the position and the text: two groups make `values` 3 and
    // five arguments. Allocated only now because findMatches sets `values`.
    QV4::Value* arguments = scope.alloc(values + 2);
    QV4::ScopedValue replaced(scope);
    const QV4::Value receiver = QV4::Value::undefinedValue();
    uint lastEnd = 0;
    uint group = 0;
    BuiltinWalk walk(engine);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        // All slots are filled anew for each call. Offsets and groups were recorded beforehand, so
        // what the function does to the expression does not change which matches are replaced.
        arguments[0]
            = engine->newString(source.mid(static_cast<int>(starts[i]), static_cast<int>(ends[i] - starts[i])));
        for (int n = 1; n < values; ++n) {
            arguments[n] = groups->get(QV4::PropertyKey::fromArrayIndex(group++));
        }
        arguments[values] = QV4::Value::fromUInt32(starts[i]);
        // The same heap string for every call, not a copy.
        arguments[values + 1] = QV4::Value::fromHeapObject(text->d());
        replaced = replacement->call(&receiver, arguments, values + 2);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        result += source.midRef(static_cast<int>(lastEnd), static_cast<int>(starts[i] - lastEnd));
        result += replaced->toQString();
        // The conversion of the function's result can throw as well, for instance in an object's
        // own toString.
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        lastEnd = ends[i];
    }
    result += source.midRef(static_cast<int>(lastEnd));
    return engine->newString(result)->asReturnedValue();
}

} // namespace kelo::backend
