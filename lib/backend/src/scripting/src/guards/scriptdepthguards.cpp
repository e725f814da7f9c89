#include "guards/scriptdepthguards.h"

#include "guards/scriptguardfile.h"
#include "plaindatacheck.h"

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <spdlog/spdlog.h>

namespace kelo::backend {

namespace {

// JSON.stringify serialises plain data of bounded depth as it is (a native
// walk tells, running no script). Any other value, and any value with a
// replacer, is written by the guard itself, without recursion, refusing an
// object or array opened deeper than the limit: each toJSON method, replacer
// function and getter runs once, in the order the built-in would run them. A
// cycle is refused as the built-in refuses it.
//
// Array.prototype.toLocaleString recurses through elements that are arrays;
// their depth is measured first, skipping elements that close a cycle. (How
// deeply proxies nest is kept by the proxy guards, scriptproxyguards.h.)
//
// WeakMap and WeakSet are refused: this engine ends the program once it
// collects a dead key of one.
const QString depthGuardSource = QStringLiteral(R"js((function (maxDepth, plainValues, kindOf, ordinaryKeys, pieceEnd) {
    // The built-ins the guards use while a script runs, taken before any
    // script can replace them. The engine reads a global name (undefined too)
    // by looking it up in every scope around the code, at every use: the
    // guards' own undefined is a local.
    var undefined = void 0;
    var NativeArray = Array;
    var NativeRangeError = RangeError;
    var nativeIsArray = Array.isArray;
    var defineProperty = Object.defineProperty;
    // Lists that native methods return (string lists, say) are array-like
    // objects with the array prototype, which the built-ins take as arrays.
    var isArray = function (value) { return nativeIsArray(value) || value instanceof NativeArray; };
    function refuse(name) {
        throw new NativeRangeError(name + ": a value nested deeper than " + maxDepth + " levels");
    }
    function isObject(value) {
        return (typeof value === "object" && value !== null) || typeof value === "function";
    }
    function replace(owner, name, makeGuard) {
        var original = owner[name];
        if (typeof original !== "function") {
            return;
        }
        Object.defineProperty(owner, name, { configurable: true, writable: true, enumerable: false,
            value: makeGuard(original) });
    }

    // JSON.stringify of anything but plain data is written here, step by
    // step as the standard's algorithm does it, without recursion: each
    // member is read once, its toJSON read once and called once, then the
    // replacer; Number, String and Boolean objects are told by what they are
    // (kindOf reads the engine's own type), not by their prototypes; arrays
    // by Array.isArray, which sees through proxies. On this road the built-in
    // quotes strings and nothing else. The script cannot reach into the walk:
    // the functions it calls are the ones taken here, its lists have no
    // prototype, and its records are literals.
    var nativeStringify = JSON.stringify;
    var apply = Reflect.apply;
    var arrayIsArray = Array.isArray;
    var ownKeys = Reflect.ownKeys;
    var descriptor = Object.getOwnPropertyDescriptor;
    var toNumber = Number;
    var toText = String;
    var booleanValue = Boolean.prototype.valueOf;
    var floor = Math.floor;
    var create = Object.create;
    var setPrototypeOf = Object.setPrototypeOf;
    var numberKind = 1, stringKind = 2, booleanKind = 3, arrayKind = 4, proxyKind = 5;
    function bareArray() {
        var array = [];
        setPrototypeOf(array, null);
        return array;
    }
    function toLength(value) {
        var length = +value;
        if (!(length > 0)) {
            return 0;
        }
        return length > 9007199254740991 ? 9007199254740991 : floor(length);
    }
    // A proxy is an array when its target is (a revoked one is a TypeError).
    function isArrayValue(value) {
        var kind = kindOf(value);
        return kind === arrayKind || (kind === proxyKind && arrayIsArray(value));
    }

    // The value that is written for holder[key].
    function serialised(holder, key, replacer) {
        var value = holder[key];
        if (isObject(value)) {
            var toJSON = value.toJSON;
            if (typeof toJSON === "function") {
                value = apply(toJSON, value, [key]);
            }
        }
        if (replacer !== undefined) {
            value = apply(replacer, holder, [key, value]);
        }
        if (typeof value === "object" && value !== null) {
            var kind = kindOf(value);
            if (kind === numberKind) {
                value = toNumber(value);
            } else if (kind === stringKind) {
                value = toText(value);
            } else if (kind === booleanKind) {
                value = apply(booleanValue, value, []);
            }
        }
        return value;
    }
    // The text of a value that is no object to open; undefined for what is
    // left out.
    function primitiveText(value) {
        if (value === null) {
            return "null";
        }
        switch (typeof value) {
        case "boolean":
            return value ? "true" : "false";
        case "string":
            return nativeStringify(value);
        case "number":
            return value === value && value !== Infinity && value !== -Infinity ? "" + value : "null";
        default:
            return undefined;
        }
    }
    // (Object.getOwnPropertyNames of this engine asks a proxy for each
    // member's descriptor; Reflect.ownKeys asks for the keys alone.)
    function enumerableOwnNames(object) {
        var ordinary = ordinaryKeys(object);
        if (ordinary !== undefined) {
            return ordinary;
        }
        var all = ownKeys(object);
        var keys = bareArray();
        var count = 0;
        for (var i = 0; i < all.length; ++i) {
            var key = all[i];
            if (typeof key === "string") {
                var found = descriptor(object, key);
                if (found !== undefined && found.enumerable) {
                    keys[count++] = key;
                }
            }
        }
        return keys;
    }

    // `frames` holds the objects and arrays being written, `depth` of them.
    function serialise(value, replacer, propertyList, gap) {
        var top = serialised({ "": value }, "", replacer);
        if (typeof top !== "object" || top === null) {
            return primitiveText(top);
        }
        var frames = bareArray();
        var depth = 0;
        var indent = "";
        // Records repeat their keys.
        var quotedKeys = create(null);
        for (;;) {
            if (top !== undefined) {
                var array = isArrayValue(top);
                for (var i = 0; i < depth; ++i) {
                    if (frames[i].value === top) {
                        throw new TypeError("JSON.stringify: cyclic structure");
                    }
                }
                if (depth >= maxDepth) {
                    refuse("JSON.stringify");
                }
                var keys = array ? null : (propertyList !== undefined ? propertyList : enumerableOwnNames(top));
                frames[depth++] = { value: top, keys: keys, length: array ? toLength(top.length) : keys.length,
                    index: 0, key: "", text: "", count: 0, stepback: indent, indent: indent + gap };
                top = undefined;
            }
            var frame = frames[depth - 1];
            var text;
            if (frame.index < frame.length) {
                var position = frame.index++;
                var key = frame.keys === null ? "" + position : frame.keys[position];
                frame.key = key;
                var member = serialised(frame.value, key, replacer);
                if (typeof member === "object" && member !== null) {
                    top = member;
                    indent = frame.indent;
                    continue;
                }
                text = primitiveText(member);
            } else {
                var open = frame.keys === null ? "[" : "{";
                var close = frame.keys === null ? "]" : "}";
                text = frame.count === 0 ? open + close
                                         : open + frame.text + (gap === "" ? "" : "\n" + frame.stepback) + close;
                frames[--depth] = undefined;
                if (depth === 0) {
                    return text;
                }
                frame = frames[depth - 1];
            }
            if (frame.keys === null) {
                text = text === undefined ? "null" : text;
            } else if (text !== undefined) {
                var name = quotedKeys[frame.key];
                if (name === undefined) {
                    name = quotedKeys[frame.key] = nativeStringify(frame.key) + (gap === "" ? ":" : ": ");
                }
                text = name + text;
            }
            if (text !== undefined) {
                frame.text += (frame.count++ === 0 ? "" : ",") + (gap === "" ? "" : "\n" + frame.indent) + text;
            }
        }
    }

    // The property list of an array replacer: its strings, numbers and
    // Number and String objects as strings, each once.
    function propertyListOf(replacer) {
        var list = bareArray();
        var count = 0;
        var seen = create(null);
        var length = toLength(replacer.length);
        for (var i = 0; i < length; ++i) {
            var item = replacer[i];
            var kind = kindOf(item);
            if (typeof item === "number" || kind === numberKind || kind === stringKind) {
                item = toText(item);
            }
            if (typeof item === "string" && seen[item] !== true) {
                seen[item] = true;
                list[count++] = item;
            }
        }
        return list;
    }
    function gapOf(space) {
        var kind = kindOf(space);
        if (kind === numberKind) {
            space = toNumber(space);
        } else if (kind === stringKind) {
            space = toText(space);
        }
        if (typeof space === "number") {
            var count = space > 10 ? 10 : floor(space);
            var gap = "";
            for (var i = 0; i < count; ++i) {
                gap += " ";
            }
            return gap;
        }
        return typeof space === "string" ? (space.length > 10 ? apply(slice, space, [0, 10]) : space) : "";
    }
    var slice = String.prototype.slice;

    // Plain data of more values than a piece is written by the built-in a
    // piece at a time: a run of an array's elements or of an object's
    // members that together hold at most a piece's values, or a member that
    // alone holds more, opened in turn; between pieces the run's
    // interruption is seen, where the built-in's own walk of all of it went
    // on past the run's limits (and took longer than its pieces). Each
    // piece's text is the built-in's, at the depth where it stands: a JSON
    // text has no line breaks but those of the gap, each followed by the
    // indent of its depth.
    var pieceValues = 1048576;
    var arraySlice = Array.prototype.slice;
    var arrayJoin = Array.prototype.join;
    var textSplit = String.prototype.split;
    function indented(text, indent) {
        return indent === "" ? text : apply(arrayJoin, apply(textSplit, text, ["\n"]), ["\n" + indent]);
    }
    // The text of `value`, plain data of more values than a piece, at the
    // depth of `indent`.
    function plainText(value, gap, indent) {
        var array = kindOf(value) === arrayKind;
        var keys = array ? undefined : ordinaryKeys(value);
        var count = array ? value.length : keys.length;
        var inner = indent + gap;
        // Each part: the members' texts after the opening bracket, each
        // after its line break and indent where there is a gap.
        var parts = bareArray();
        var written = 0;
        var start = 0;
        while (start < count) {
            var end = pieceEnd(value, keys, start, pieceValues, maxDepth);
            if (end === start) {
                var member = plainText(array ? value[start] : value[keys[start]], gap, inner);
                var named = array ? member : nativeStringify(keys[start]) + (gap === "" ? ":" : ": ") + member;
                parts[written++] = (gap === "" ? "" : "\n" + inner) + named;
                ++start;
                continue;
            }
            var piece;
            if (array) {
                piece = apply(arraySlice, value, [start, end]);
            } else {
                piece = create(null);
                for (var i = start; i < end; ++i) {
                    defineProperty(piece, keys[i], { value: value[keys[i]], writable: true, enumerable: true, configurable: true });
                }
            }
            var text = indented(nativeStringify(piece, undefined, gap), indent);
            // "{}": none of the members is written.
            if (text.length > 2) {
                parts[written++] = apply(slice, text, [1, text.length - (gap === "" ? 1 : 2 + indent.length)]);
            }
            start = end;
        }
        var close = array ? "]" : "}";
        if (written === 0) {
            return (array ? "[" : "{") + close;
        }
        return (array ? "[" : "{") + apply(arrayJoin, parts, [","]) + (gap === "" ? "" : "\n" + indent) + close;
    }

    // Plain data with no replacer goes to the built-in as it is, a piece at
    // a time.
    replace(JSON, "stringify", function () {
        return function stringify(value, replacer, space) {
            var replacerFunction = typeof replacer === "function" ? replacer : undefined;
            var list = replacerFunction === undefined && isObject(replacer) && isArrayValue(replacer)
                ? propertyListOf(replacer) : undefined;
            var gap = gapOf(space);
            var values = replacerFunction === undefined && list === undefined ? plainValues(value, maxDepth) : -1;
            if (values >= 0) {
                return values <= pieceValues ? nativeStringify(value, undefined, gap) : plainText(value, gap, "");
            }
            return serialise(value, replacerFunction, list, gap);
        };
    });

    // Whether `object` is on the path of `frames`, the source of one of them.
    // The path is at most maxDepth long; a table of the objects seen would
    // cost more: this engine's Map and Set look keys up one by one.
    function onPath(frames, length, key, object) {
        for (var i = length - 1; i >= 0; --i) {
            if (frames[i][key] === object) {
                return true;
            }
        }
        return false;
    }

    // True when arrays nest inside `value` deeper than `limit` levels.
    function arraysDeeperThan(value, limit) {
        var frames = bareArray();
        frames[0] = { array: value, index: 0 };
        var open = 1;
        while (open > 0) {
            var frame = frames[open - 1];
            if (frame.index >= frame.array.length) {
                --open;
                continue;
            }
            var element = frame.array[frame.index++];
            if (isArray(element) && !onPath(frames, open, "array", element)) {
                if (open >= limit) {
                    return true;
                }
                frames[open++] = { array: element, index: 0 };
            }
        }
        return false;
    }

    function guardArrayMethod(name) {
        replace(Array.prototype, name, function (original) {
            return function () {
                if (isArray(this) && arraysDeeperThan(this, maxDepth)) {
                    refuse("Array.prototype." + name);
                }
                return apply(original, this, arguments);
            };
        });
    }
    // join and toString stop at the engine's own call depth limit; this one
    // does not.
    guardArrayMethod("toLocaleString");

    ["WeakMap", "WeakSet"].forEach(function (name) {
        var refused = function () {
            throw new TypeError(name + " is not supported: this engine ends the program when it collects its keys");
        };
        Object.defineProperty(this, name, { configurable: true, writable: true, enumerable: false,
            value: refused });
    }, this);
}))js");

} // namespace

// Must run before any script in this engine: the guards capture whatever JSON.stringify,
// Reflect.apply and the rest are at this moment, and a script that ran earlier could have replaced
// them or kept an unguarded original. A second call on the same engine would take the first call's
// guards for the built-ins and wrap them again. maxDepth counts the outermost value as level one.
// With a limit of 2, serialise and the toLocaleString guard let [[1]] through, the second array
// being opened while one is open, and refuse [[[1]]], whose third array finds two already open.
void installDepthGuards(QJSEngine& engine, int maxDepth)
{
    // Evaluating the text only yields a function; nothing is replaced until it is called. The
    // arguments are matched by position to maxDepth, plainValues, kindOf, ordinaryKeys and
    // pieceEnd, so both lists must change together, and the numbers kindOf returns must agree with
    // the constants 1 to 5 in the script. The global object is passed as `this` because the last
    // step defines WeakMap and WeakSet on it. The helpers are reachable only through the guards'
    // closures, not as globals, and those closures keep them from being collected while the guards
    // live.
    const QJSValue installed = engine.evaluate(depthGuardSource, guardScriptFile())
                                   .callWithInstance(engine.globalObject(),
                                       { maxDepth, jsonPlainValuesFunction(engine), jsonKindFunction(engine),
                                           jsonKeysFunction(engine), jsonPieceEndFunction(engine) });
    // An exception thrown inside the installing function does not come out as a C++ exception but
    // as the returned error value; a run that succeeds returns undefined. The function returns
    // nothing to its caller, so this log entry is the only report, and the engine stays usable
    // afterwards. Replacements happen one after another, stringify, toLocaleString, WeakMap,
    // WeakSet, and are not undone: a throw at WeakMap would leave the first two guarded and the
    // last two as the engine made them.
    if (installed.isError()) {
        SPDLOG_ERROR("ScriptEngine: depth guards not installed: {}", installed.toString().toStdString());
    }
}

} // namespace kelo::backend
