#include "guards/scriptlengthguards.h"

#include "guards/builtinlookup.h"
#include "guards/builtinwalk.h"
#include "guards/scriptstackcheck.h"
#include "guards/scriptstackguards.h"
#include "guards/sortstop.h"

#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4arraydata_p.h>
#include <QtQml/private/qv4arrayobject_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>
#include <QtQml/private/qv4symbol_p.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace kelo::backend {

namespace {

// A walk of this many steps runs in the engine's own loop: it ends in a
// fraction of a second, each step a property read or a call that a stopped
// run makes return at once.
constexpr qint64 quickSteps = qint64(1) << 16;

QV4::Value argument(const QV4::Value* argv, int argc, int i)
{
    return i < argc ? argv[i] : QV4::Value::undefinedValue();
}

// A property as the engine would read it, where reading it runs no script:
// a data property of the object or of an object on its prototype chain, no
// proxy on the way. Nothing where a read could run script, and undefined
// where no object has the property.
std::optional<QV4::Value> plainProperty(const QV4::Object* object, QV4::PropertyKey key)
{
    QV4::Scope scope(object->engine());
    QV4::ScopedProperty property(scope);
    const std::optional<QV4::PropertyAttributes> attributes = findProperty(object, key, property);
    if (!attributes || attributes->isAccessor()) {
        return std::nullopt;
    }
    return attributes->isEmpty() ? QV4::Value::undefinedValue() : property->value;
}

// The length the engine's built-ins read, as a 32-bit count, where reading
// it runs no script (a length that is an object converts by its methods).
std::optional<uint> plainLength(const QV4::Object* object)
{
    if (object->isArrayObject()) {
        return static_cast<uint>(object->getLength());
    }
    const std::optional<QV4::Value> length = plainProperty(object, object->engine()->id_length()->toPropertyKey());
    if (!length || length->isObject()) {
        return std::nullopt;
    }
    return static_cast<uint>(length->toLength());
}

bool fewSteps(const QV4::Object* object)
{
    const std::optional<uint> length = plainLength(object);
    return length && *length <= quickSteps;
}

// The length the built-ins walk: read as a length, kept in 32 bits.
uint walkedLength(const QV4::Object* object)
{
    return static_cast<uint>(object->getLength());
}

// Each guard: the built-in itself for a receiver it throws on or a walk of
// few steps, else the walk here. The receiver is handed on converted, which
// the built-in takes as it is.
#define KELO_WALK_RECEIVER                                                                                             \
    QV4::ExecutionEngine* engine = function->engine();                                                                 \
    if (runStopping(engine)) {                                                                                         \
        return QV4::Encode::undefined();                                                                               \
    }                                                                                                                  \
    if (thisObject->isNullOrUndefined()) {                                                                             \
        return builtin(function, thisObject, argv, argc);                                                              \
    }                                                                                                                  \
    QV4::Scope scope(engine);                                                                                          \
    QV4::ScopedObject object(scope, thisObject->toObject(engine));                                                     \
    if (engine->hasException) {                                                                                        \
        return QV4::Encode::undefined();                                                                               \
    }

// The guards of the walks that read the receiver's length as a length:
// the receiver's guard, a walk of few steps left to the built-in, then
// `walkLength` read.
#define KELO_LONG_WALK                                                                                                 \
    KELO_WALK_RECEIVER                                                                                                 \
    if (fewSteps(object)) {                                                                                            \
        return builtin(function, object, argv, argc);                                                                  \
    }                                                                                                                  \
    const qint64 walkLength = object->getLength();                                                                     \
    if (engine->hasException) {                                                                                        \
        return QV4::Encode::undefined();                                                                               \
    }

QV4::ReturnedValue guardedIncludes(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_LONG_WALK
    const uint length = static_cast<uint>(walkLength);
    if (length == 0) {
        return QV4::Encode(false);
    }
    double start = 0;
    if (argc > 1 && !argv[1].isUndefined()) {
        start = argv[1].toInteger();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
    }
    const QV4::Value search = argument(argv, argc, 0);
    QV4::ScopedValue element(scope);
    BuiltinWalk walk(engine);
    for (double k = start >= 0 ? start : std::max(length + start, 0.0); k < length; ++k) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        element = object->get(static_cast<uint>(k));
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (element->sameValueZero(search)) {
            return QV4::Encode(true);
        }
    }
    return QV4::Encode(false);
}

// fill reckons its positions in the engine's 32-bit arithmetic, which for
// some arguments walks far past the length: the positions are reckoned here
// the same way before either walk, of the arguments converted once.

// A double converted to an int as the engine's code converts it: out of
// range, the processor's answer, the least int.
int engineInt(double value)
{
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : INT_MIN;
}

QV4::ReturnedValue guardedFill(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_WALK_RECEIVER
    const std::optional<uint> plain = plainLength(object);
    const uint length = plain ? *plain : walkedLength(object);
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    QV4::Value* arguments = scope.alloc(std::max(argc, 3));
    std::copy(argv, argv + argc, arguments);
    double start = 0;
    if (argc > 1) {
        start = argv[1].toInteger();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        arguments[1] = QV4::Value::fromDouble(start);
    }
    int relativeEnd = static_cast<int>(length);
    if (argc > 2 && !argv[2].isUndefined()) {
        const double end = argv[2].toInteger();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        arguments[2] = QV4::Value::fromDouble(end);
        relativeEnd = engineInt(end);
    }
    // A negative position counts back from the length in 32 bits: past the
    // start it wraps round.
    const int relativeStart = engineInt(start);
    uint k = relativeStart < 0 ? length + static_cast<uint>(relativeStart)
                               : std::min(static_cast<uint>(relativeStart), length);
    const uint last
        = relativeEnd < 0 ? length + static_cast<uint>(relativeEnd) : std::min(static_cast<uint>(relativeEnd), length);
    if (plain && (k >= last || last - k <= quickSteps)) {
        return builtin(function, object, arguments, argc);
    }
    const QV4::Value value = argument(argv, argc, 0);
    // A long walk of a plain length: the engine's own loop, quickSteps
    // elements at a time, handed positions it reckons as reckoned here (in
    // its ints, the length it reads the one read here), the run's stop
    // asked between two. A length a step changed (a setter on the chain)
    // leaves the rest to the walk below, as the engine would walk it.
    if (plain && last <= static_cast<uint>(INT_MAX)) {
        QV4::Value* part = scope.alloc(3);
        part[0] = value;
        while (k < last && plainLength(object) == length) {
            if (runStopping(engine)) {
                return QV4::Encode::undefined();
            }
            const uint end = k + std::min(last - k, static_cast<uint>(quickSteps));
            part[1] = QV4::Value::fromUInt32(k);
            part[2] = QV4::Value::fromUInt32(end);
            builtin(function, object, part, 3);
            if (engine->hasException) {
                return QV4::Encode::undefined();
            }
            k = end;
        }
    }
    BuiltinWalk walk(engine);
    for (; k < last; ++k) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        object->setIndexed(k, value, QV4::Object::DoThrowOnRejection);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
    }
    return object->asReturnedValue();
}

// every, some, forEach, map and filter: a call of the callback for each
// element the object has, in order; a missing one is skipped. forEach goes
// on after a call that threw, as the engine's does; the others end there.
enum class CallbackWalk { every, some, forEach, map, filter };

template <CallbackWalk kind>
QV4::ReturnedValue guardedCallbackWalk(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_LONG_WALK
    const qint64 fullLength = walkLength;
    const uint length = static_cast<uint>(fullLength);
    const QV4::FunctionObject* callback = argc > 0 ? argv[0].as<QV4::FunctionObject>() : nullptr;
    if (!callback) {
        return engine->throwTypeError();
    }
    if (kind == CallbackWalk::map && fullLength > qint64(UINT_MAX) - 1) {
        return engine->throwRangeError(QStringLiteral("Array length out of range."));
    }
    QV4::ScopedValue thisArgument(scope, argument(argv, argc, 1));
    QV4::ScopedArrayObject result(scope);
    if (kind == CallbackWalk::map || kind == CallbackWalk::filter) {
        result = engine->newArrayObject();
        if (kind == CallbackWalk::map) {
            // Room for every element at once, as the engine's own map makes
            // it, where the receiver already holds them side by side: the
            // result grown a step at a time is copied again and again.
            const QV4::Heap::ArrayData* held = object->d()->arrayData;
            if (held != nullptr && held->type == QV4::Heap::ArrayData::Simple && held->values.size >= length) {
                result->arrayReserve(length);
            }
            result->setArrayLengthUnchecked(static_cast<uint>(fullLength));
        }
    }
    QV4::ScopedValue answer(scope);
    QV4::Value* arguments = scope.alloc(3);
    uint kept = 0;
    BuiltinWalk walk(engine);
    for (uint k = 0; k < length; ++k) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        bool exists = false;
        arguments[0] = object->get(k, &exists);
        if (!exists) {
            continue;
        }
        arguments[1] = QV4::Value::fromDouble(k);
        arguments[2] = object;
        answer = callback->call(thisArgument, arguments, 3);
        if (kind == CallbackWalk::forEach) {
            continue;
        }
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        switch (kind) {
        case CallbackWalk::every:
            if (!answer->toBoolean()) {
                return QV4::Encode(false);
            }
            break;
        case CallbackWalk::some:
            if (answer->toBoolean()) {
                return QV4::Encode(true);
            }
            break;
        case CallbackWalk::map:
            result->arraySet(k, answer);
            break;
        case CallbackWalk::filter:
            if (answer->toBoolean()) {
                result->arraySet(kept++, arguments[0]);
            }
            break;
        case CallbackWalk::forEach:
            break;
        }
    }
    switch (kind) {
    case CallbackWalk::every:
        return QV4::Encode(true);
    case CallbackWalk::some:
        return QV4::Encode(false);
    case CallbackWalk::map:
    case CallbackWalk::filter:
        return result->asReturnedValue();
    case CallbackWalk::forEach:
        break;
    }
    return QV4::Encode::undefined();
}

// reduce and reduceRight: the first element the object has (from the start
// or the end) is the first value where none is given.
template <bool fromTheEnd>
QV4::ReturnedValue guardedReduce(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_LONG_WALK
    const uint length = static_cast<uint>(walkLength);
    const QV4::FunctionObject* callback = argc > 0 ? argv[0].as<QV4::FunctionObject>() : nullptr;
    if (!callback) {
        return engine->throwTypeError();
    }
    if (fromTheEnd && length == 0) {
        return argc == 1 ? engine->throwTypeError() : argument(argv, argc, 1).asReturnedValue();
    }
    // The next index and the one after the last, walking either way.
    uint k = fromTheEnd ? length : 0;
    const auto more = [&] { return fromTheEnd ? k > 0 : k < length; };
    const auto take = [&] { return fromTheEnd ? --k : k++; };
    QV4::ScopedValue accumulator(scope);
    QV4::ScopedValue element(scope);
    BuiltinWalk walk(engine);
    if (argc > 1) {
        accumulator = argv[1];
    } else {
        bool present = false;
        while (more() && !present) {
            if (walk.stopped()) {
                return QV4::Encode::undefined();
            }
            element = object->get(take(), &present);
            if (present) {
                accumulator = element;
            }
        }
        if (!present) {
            return engine->throwTypeError();
        }
    }
    QV4::Value* arguments = scope.alloc(4);
    while (more()) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        const uint index = take();
        bool present = false;
        element = object->get(index, &present);
        if (!present) {
            continue;
        }
        arguments[0] = accumulator;
        arguments[1] = element;
        arguments[2] = QV4::Value::fromDouble(index);
        arguments[3] = object;
        accumulator = callback->call(nullptr, arguments, 4);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
    }
    return accumulator->asReturnedValue();
}

// The most removed elements a splice puts into storage of their count.
constexpr qint64 storedRemovals = qint64(1) << 24;

// splice: the removed elements into a new array, the rest moved up or down
// to make room for the items, the length set.
QV4::ReturnedValue guardedSplice(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_LONG_WALK
    const qint64 length = walkLength;
    const double relativeStart = argument(argv, argc, 0).toInteger();
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const qint64 start = relativeStart < 0
        ? static_cast<qint64>(std::max(0.0, static_cast<double>(length) + relativeStart))
        : static_cast<qint64>(std::min(relativeStart, static_cast<double>(length)));
    qint64 deleteCount = 0;
    qint64 itemCount = 0;
    if (argc == 1) {
        deleteCount = length - start;
    } else if (argc > 1) {
        itemCount = argc - 2;
        const double count = argv[1].toInteger();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        deleteCount = static_cast<qint64>(std::min(std::max(count, 0.0), static_cast<double>(length - start)));
    }
    if (length + itemCount - deleteCount > qint64(UINT_MAX) - 1) {
        return engine->throwTypeError();
    }
    if (deleteCount > qint64(UINT_MAX) - 1) {
        return engine->throwRangeError(QStringLiteral("Array length out of range."));
    }
    // The removed elements go into storage of their count, as the engine
    // puts them (the holes before the last one become undefined); a count
    // the engine could not hold, element by element.
    QV4::ScopedArrayObject removed(scope, engine->newArrayObject());
    const bool stored = deleteCount <= storedRemovals;
    if (stored) {
        removed->arrayReserve(static_cast<uint>(deleteCount));
    }
    QV4::ScopedValue element(scope);
    BuiltinWalk walk(engine);
    for (uint i = 0; i < deleteCount; ++i) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        bool exists = false;
        element = object->get(static_cast<uint>(start + i), &exists);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (exists && stored) {
            removed->arrayPut(i, element);
        } else if (exists) {
            removed->arraySet(i, element);
        }
    }
    removed->setArrayLengthUnchecked(static_cast<uint>(deleteCount));
    // Moves the element at `from` to `to`, or deletes `to` where there is none.
    const auto move = [&](uint from, uint to) {
        bool exists = false;
        element = object->get(from, &exists);
        if (engine->hasException) {
            return false;
        }
        const bool done
            = exists ? object->put(to, element) : object->deleteProperty(QV4::PropertyKey::fromArrayIndex(to));
        if (!done) {
            engine->throwTypeError();
        }
        return done;
    };
    if (itemCount < deleteCount) {
        for (uint k = static_cast<uint>(start); k < length - deleteCount; ++k) {
            if (walk.stopped() || !move(static_cast<uint>(k + deleteCount), static_cast<uint>(k + itemCount))) {
                return QV4::Encode::undefined();
            }
        }
        for (uint k = static_cast<uint>(length); k > length - deleteCount + itemCount; --k) {
            if (walk.stopped()) {
                return QV4::Encode::undefined();
            }
            if (!object->deleteProperty(QV4::PropertyKey::fromArrayIndex(k - 1))) {
                return engine->throwTypeError();
            }
        }
    } else if (itemCount > deleteCount) {
        for (uint k = static_cast<uint>(length - deleteCount); k > start; --k) {
            if (walk.stopped() || !move(static_cast<uint>(k + deleteCount - 1), static_cast<uint>(k + itemCount - 1))) {
                return QV4::Encode::undefined();
            }
        }
    }
    for (uint i = 0; i < itemCount; ++i) {
        object->put(static_cast<uint>(start + i), argv[i + 2]);
    }
    const QV4::ScopedValue newLength(
        scope, QV4::Value::fromDouble(static_cast<double>(length - deleteCount + itemCount)));
    if (!object->put(engine->id_length(), newLength)) {
        return engine->throwTypeError();
    }
    return removed->asReturnedValue();
}

// unshift: the elements moved up by the count of the items, from the last,
// the items put in front and the length set, as the engine's walk of an
// object whose elements it cannot move at once (one with an array on its
// prototype chain, say) does it; the elements of one it can, it moves at
// once as the engine does.
QV4::ReturnedValue guardedUnshift(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_LONG_WALK
    const uint length = static_cast<uint>(walkLength);
    object->arrayCreate();
    QV4::ScopedValue element(scope);
    BuiltinWalk walk(engine);
    if (!object->protoHasArray() && !object->arrayData()->attrs && object->arrayData()->length() <= length
        && object->arrayData()->type != QV4::Heap::ArrayData::Custom) {
        object->arrayData()->vtable()->push_front(object, argv, static_cast<uint>(argc));
    } else {
        for (uint k = length; k > 0; --k) {
            if (walk.stopped()) {
                return QV4::Encode::undefined();
            }
            bool exists = false;
            element = object->get(k - 1, &exists);
            const uint to = k + static_cast<uint>(argc) - 1;
            const bool done
                = exists ? object->put(to, element) : object->deleteProperty(QV4::PropertyKey::fromArrayIndex(to));
            if (!done) {
                return engine->throwTypeError();
            }
        }
        for (int i = 0; i < argc; ++i) {
            if (!object->put(static_cast<uint>(i), argv[i])) {
                return engine->throwTypeError();
            }
        }
    }
    const uint newLength = length + static_cast<uint>(argc);
    if (object->isArrayObject()) {
        object->setArrayLengthUnchecked(newLength);
    } else if (!object->put(engine->id_length(), QV4::ScopedValue(scope, QV4::Value::fromDouble(newLength)))) {
        return engine->throwTypeError();
    }
    return QV4::Encode(newLength);
}

// sort compares, without a comparator of the script's, the elements as
// texts in the engine's own loop, and with one calls it from there: a loop
// that, interrupted, goes on through all its comparisons. A long sort's
// comparisons end the sort once the run is interrupted (sortstop.h): the
// script's comparator, where it is script code whose entry leaves the sort
// and the elements have no accessors (the engine calls their getters in its
// steps before the comparisons, which a leave there would leave half
// done); else a comparator of the program's, the engine's text order or a
// call of the script's comparator, which leaves at comparisons only.
const char* const textOrderName = "_keloSortTextOrder";
const char* const scriptOrderName = "_keloSortScriptOrder";

QV4::ReturnedValue textOrder(const QV4::FunctionObject* function, const QV4::Value*, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    QV4::Scope scope(engine);
    const QV4::ScopedString first(scope, argument(argv, argc, 0).toString(engine));
    SortStop::leaveIfStopped(*engine, *function);
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const QV4::ScopedString second(scope, argument(argv, argc, 1).toString(engine));
    SortStop::leaveIfStopped(*engine, *function);
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    return QV4::Encode(first->toQString() < second->toQString() ? -1 : 0);
}

// The script's comparator called as the engine's sort calls it (this
// undefined, the two elements), its answer handed on for the engine to read.
QV4::ReturnedValue scriptOrder(const QV4::FunctionObject* function, const QV4::Value*, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    const QV4::FunctionObject* comparator = SortStop::comparator(*engine);
    if (comparator == nullptr) {
        return engine->throwTypeError();
    }
    QV4::Scope scope(engine);
    const QV4::Value undefined = QV4::Value::undefinedValue();
    const QV4::ScopedValue answer(scope, comparator->call(&undefined, argv, argc));
    SortStop::leaveIfStopped(*engine, *function);
    return answer->asReturnedValue();
}

QV4::ReturnedValue guardedSort(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    const bool compared = argc > 0 && !argv[0].isUndefined();
    const QV4::FunctionObject* comparator = compared ? argv[0].as<QV4::FunctionObject>() : nullptr;
    if (compared && comparator == nullptr) {
        // The engine's own answer: a TypeError, or nothing to sort.
        return builtin(function, thisObject, argv, argc);
    }
    KELO_WALK_RECEIVER
    if (fewSteps(object)) {
        return builtin(function, thisObject, argv, argc);
    }
    const QV4::Heap::ArrayData* elements = object->arrayData();
    if (comparator != nullptr && comparator->function() != nullptr && elements != nullptr
        && elements->attrs == nullptr) {
        SortStop stop(*engine, argv[0], nullptr);
        return stop.run([&] { return builtin(function, thisObject, argv, argc); });
    }
    QV4::Value* arguments = scope.alloc(1);
    arguments[0] = keptBuiltin(engine, compared ? scriptOrderName : textOrderName);
    SortStop stop(*engine, arguments[0], compared ? &argv[0] : nullptr);
    return stop.run([&] { return builtin(function, thisObject, arguments, 1); });
}

// concat walks an array without elements of its own, an arguments object
// and an object that asks to be spread (Symbol.isConcatSpreadable) index by
// index; the elements of other arrays it copies as they are.

// The steps concat takes for a value: nothing where the value is no object,
// or an array whose elements it copies as they are.
std::optional<qint64> concatSteps(const QV4::Value& value)
{
    const QV4::Object* object = value.as<QV4::Object>();
    if (!object) {
        return 0;
    }
    if (object->isArrayObject()) {
        return object->arrayData() ? 0 : object->getLength();
    }
    const std::optional<QV4::Value> spreadable
        = plainProperty(object, object->engine()->symbol_isConcatSpreadable()->toPropertyKey());
    if (!spreadable) {
        return std::nullopt;
    }
    if (!spreadable->toBoolean()) {
        return 0;
    }
    const std::optional<uint> length = plainLength(object);
    return length ? std::optional<qint64>(*length) : std::nullopt;
}

QV4::ReturnedValue guardedConcat(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    KELO_WALK_RECEIVER
    qint64 steps = 0;
    bool plain = true;
    for (int i = -1; i < argc && plain; ++i) {
        const std::optional<qint64> valueSteps = concatSteps(i < 0 ? static_cast<const QV4::Value&>(object) : argv[i]);
        plain = valueSteps.has_value();
        steps += valueSteps.value_or(0);
    }
    if (plain && steps <= quickSteps) {
        return builtin(function, object, argv, argc);
    }
    QV4::ScopedArrayObject result(scope, engine->newArrayObject());
    QV4::ScopedObject part(scope);
    QV4::ScopedValue element(scope);
    BuiltinWalk walk(engine);
    for (int i = -1; i < argc; ++i) {
        const QV4::Value& value = i < 0 ? static_cast<const QV4::Value&>(object) : argv[i];
        part = value;
        const bool array = part && part->isArrayObject();
        bool spread = array;
        if (part && !array) {
            element = part->get(engine->symbol_isConcatSpreadable());
            if (engine->hasException) {
                return QV4::Encode::undefined();
            }
            spread = element->isUndefined() ? part->isArray() : element->toBoolean();
        }
        if (!spread) {
            result->arraySet(result->getLength(), value);
            continue;
        }
        const uint start = walkedLength(result);
        const uint length = walkedLength(part);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        // An array without elements of its own gives each of its indices.
        const bool everyIndex = array && !part->arrayData();
        for (uint k = 0; k < length; ++k) {
            if (walk.stopped()) {
                return QV4::Encode::undefined();
            }
            bool exists = false;
            element = part->get(k, &exists);
            if (engine->hasException) {
                return QV4::Encode::undefined();
            }
            if (array) {
                // Copied as the engine copies an array's elements: defined.
                if (exists || everyIndex) {
                    result->arraySet(start + k, element);
                }
            } else if (exists && !result->put(start + k, element)) {
                return engine->throwTypeError();
            }
        }
        if (array) {
            result->setArrayLengthUnchecked(start + length);
        }
    }
    return result->asReturnedValue();
}

// toLocaleString: each element's own toLocaleString, called on the element
// as an object, separated by commas; null and undefined give nothing.
QV4::ReturnedValue guardedToLocaleString(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (runStopping(engine)) {
        return QV4::Encode::undefined();
    }
    const QV4::Object* receiver = thisObject->as<QV4::Object>();
    if (!receiver || fewSteps(receiver)) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::Scope scope(engine);
    QV4::ScopedObject object(scope, receiver);
    const uint length = walkedLength(object);
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    QString text;
    QV4::ScopedValue element(scope);
    QV4::ScopedObject elementObject(scope);
    QV4::ScopedFunctionObject method(scope);
    QV4::ScopedString name(scope, engine->id_toLocaleString());
    BuiltinWalk walk(engine);
    for (uint k = 0; k < length; ++k) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        if (k > 0) {
            text += QLatin1Char(',');
        }
        element = object->get(k);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (element->isNullOrUndefined()) {
            continue;
        }
        elementObject = element->toObject(engine);
        method = elementObject->get(name);
        if (!method) {
            return engine->throwTypeError();
        }
        element = method->call(elementObject, nullptr, 0);
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        text += element->toQString();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
    }
    return engine->newString(text)->asReturnedValue();
}

// String.raw: the raw strings of its first argument, with the further
// arguments between them.
QV4::ReturnedValue guardedRaw(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (runStopping(engine)) {
        return QV4::Encode::undefined();
    }
    const QV4::Object* cooked = argc > 0 ? argv[0].as<QV4::Object>() : nullptr;
    if (!cooked) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::Scope scope(engine);
    QV4::ScopedString rawName(scope, engine->newIdentifier(QStringLiteral("raw")));
    const std::optional<QV4::Value> rawValue = plainProperty(cooked, rawName->toPropertyKey());
    const QV4::Object* rawObject = rawValue ? rawValue->as<QV4::Object>() : nullptr;
    if (rawValue && (!rawObject || fewSteps(rawObject))) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::ScopedObject strings(scope, QV4::Value::fromReturnedValue(cooked->get(rawName)).toObject(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    const uint length = walkedLength(strings);
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    QString text;
    QV4::ScopedValue element(scope);
    BuiltinWalk walk(engine);
    for (uint k = 0; k < length; ++k) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        element = strings->get(k);
        text += element->toQString();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (k + 1 == length) {
            break;
        }
        if (static_cast<int>(k) + 1 < argc) {
            text += argv[k + 1].toQString();
            if (engine->hasException) {
                return QV4::Encode::undefined();
            }
        }
    }
    return engine->newString(text)->asReturnedValue();
}

#undef KELO_LONG_WALK
#undef KELO_WALK_RECEIVER

} // namespace

void installLengthGuards(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    const QV4::Object& array = *v4->arrayPrototype();
    guardBuiltin(*v4, array, QStringLiteral("includes"), guardedIncludes);
    guardBuiltin(*v4, array, QStringLiteral("fill"), guardedFill);
    guardBuiltin(*v4, array, QStringLiteral("every"), guardedCallbackWalk<CallbackWalk::every>);
    guardBuiltin(*v4, array, QStringLiteral("some"), guardedCallbackWalk<CallbackWalk::some>);
    guardBuiltin(*v4, array, QStringLiteral("forEach"), guardedCallbackWalk<CallbackWalk::forEach>);
    guardBuiltin(*v4, array, QStringLiteral("map"), guardedCallbackWalk<CallbackWalk::map>);
    guardBuiltin(*v4, array, QStringLiteral("filter"), guardedCallbackWalk<CallbackWalk::filter>);
    guardBuiltin(*v4, array, QStringLiteral("reduce"), guardedReduce<false>);
    guardBuiltin(*v4, array, QStringLiteral("reduceRight"), guardedReduce<true>);
    guardBuiltin(*v4, array, QStringLiteral("splice"), guardedSplice);
    guardBuiltin(*v4, array, QStringLiteral("unshift"), guardedUnshift);
    {
        QV4::Scope scope(v4);
        QV4::ScopedString name(scope, v4->newIdentifier(QStringLiteral("compare")));
        keepBuiltin(v4, textOrderName,
            QV4::Value::fromHeapObject(QV4::FunctionObject::createBuiltinFunction(v4, name, textOrder, 2)));
        keepBuiltin(v4, scriptOrderName,
            QV4::Value::fromHeapObject(QV4::FunctionObject::createBuiltinFunction(v4, name, scriptOrder, 2)));
    }
    guardBuiltin(*v4, array, QStringLiteral("sort"), guardedSort);
    guardBuiltin(*v4, array, QStringLiteral("concat"), guardedConcat);
    guardBuiltin(*v4, array, QStringLiteral("toLocaleString"), guardedToLocaleString);
    guardBuiltin(*v4, *v4->stringCtor(), QStringLiteral("raw"), guardedRaw);
}

} // namespace kelo::backend
