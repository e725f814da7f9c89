/*
 * Replaces built-ins of one JavaScript engine that could recurse without bound on nested script
 * values. The guard source is one function expression: the native side evaluates it, then calls it
 * with the depth limit and a native check of plain data. Its closures keep the original built-ins,
 * so a guarded call first measures or copies its value with an explicit stack of frames and then
 * hands over to the original. Proxies carry their depth in their handlers, so a new one needs only
 * the depths of its target and handler. Replacement must come before scripts run: a built-in
 * fetched earlier stays unguarded.
 */
#include "scriptdepthguards.h"

#include "plaindatacheck.h"

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <spdlog/spdlog.h>

namespace kelo::backend {

namespace {

// JSON.stringify serialises plain data of bounded depth as it is (a native
// walk tells, running no script). Any other value is given a copy made
// without recursion: each toJSON method, replacer function and getter runs
// once, here, in the order the built-in would run them, and the built-in then
// serialises plain data of bounded depth. A cycle is refused as the built-in
// refuses it.
//
// Array.prototype.toLocaleString recurses through elements that are arrays;
// their depth is measured first, skipping elements that close a cycle. Proxies
// remember how deeply they nest.
//
// WeakMap and WeakSet are refused: this engine ends the program once it
// collects a dead key of one.
const QString depthGuardSource = QStringLiteral(R"js((function (maxDepth, plainDataCheck) {
    // Lists that native methods return (string lists, say) are array-like
    // objects with the array prototype, which the built-ins take as arrays.
    var isArray = function (value) { return Array.isArray(value) || value instanceof Array; };
    function refuse(name) {
        throw new RangeError(name + ": a value nested deeper than " + maxDepth + " levels");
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

    // The value JSON.stringify would serialise for holder[key], before it
    // looks at its members.
    function prepared(holder, key, replacer) {
        var value = holder[key];
        if (isObject(value) && typeof value.toJSON === "function") {
            value = value.toJSON(key);
        }
        if (replacer) {
            value = replacer.call(holder, key, value);
        }
        if (value instanceof Number) {
            return Number(value);
        }
        if (value instanceof String) {
            return String(value);
        }
        if (value instanceof Boolean) {
            return value.valueOf();
        }
        return value;
    }

    // Object.keys of this engine reads every value, getters included; the
    // names alone leave the getters to run once, when their member is read.
    var names = Object.getOwnPropertyNames;
    var enumerable = Function.prototype.call.bind(Object.prototype.propertyIsEnumerable);
    function ownEnumerableKeys(object) {
        return names(object).filter(function (name) { return enumerable(object, name); });
    }

    // Whether `object` is on the path of `frames`, the source of one of them.
    // The path is at most maxDepth long; a table of the objects seen would
    // cost more: this engine's Map and Set look keys up one by one.
    function onPath(frames, key, object) {
        for (var i = frames.length - 1; i >= 0; --i) {
            if (frames[i][key] === object) {
                return true;
            }
        }
        return false;
    }

    // The copy's objects and arrays have no prototype: the built-in finds no
    // toJSON and reads no hole through one, whatever a script put there.
    var create = Object.create;
    var setPrototypeOf = Object.setPrototypeOf;
    function bareArray() {
        var array = [];
        setPrototypeOf(array, null);
        return array;
    }

    function jsonCopy(value, replacer, propertyList) {
        var root = { "": value };
        var copyRoot = create(null);
        var frames = [{ source: root, target: copyRoot, keys: [""], length: 1, index: 0 }];
        while (frames.length > 0) {
            var frame = frames[frames.length - 1];
            if (frame.index >= frame.length) {
                frames.pop();
                continue;
            }
            var position = frame.index++;
            var key = frame.keys === null ? String(position) : frame.keys[position];
            var member = prepared(frame.source, key, replacer);
            var copied = member;
            if (typeof member === "object" && member !== null) {
                if (onPath(frames, "source", member)) {
                    throw new TypeError("JSON.stringify: cyclic structure");
                }
                if (frames.length > maxDepth) {
                    refuse("JSON.stringify");
                }
                var array = isArray(member);
                copied = array ? bareArray() : create(null);
                var keys = array ? null : (propertyList || ownEnumerableKeys(member));
                frames.push({ source: member, target: copied, keys: keys,
                    length: array ? member.length : keys.length, index: 0 });
            }
            if (frame.keys === null) {
                frame.target[position] = copied;
            } else {
                frame.target[key] = copied;
            }
        }
        return copyRoot[""];
    }

    // The property list of an array replacer, as the built-in reads it.
    function propertyListOf(replacer) {
        var list = [];
        for (var i = 0; i < replacer.length; ++i) {
            var item = replacer[i];
            if (typeof item === "number" || item instanceof Number || item instanceof String) {
                item = String(item);
            }
            if (typeof item === "string" && list.indexOf(item) < 0) {
                list.push(item);
            }
        }
        return list;
    }

    replace(JSON, "stringify", function (original) {
        return function stringify(value, replacer, space) {
            if (typeof replacer !== "function" && !isArray(replacer)
                && plainDataCheck.isShallowPlainData(value)) {
                return original.call(JSON, value, replacer, space);
            }
            var list = isArray(replacer) ? propertyListOf(replacer) : undefined;
            var copy = jsonCopy(value, typeof replacer === "function" ? replacer : undefined, list);
            return original.call(JSON, copy, list, space);
        };
    });

    // True when arrays nest inside `value` deeper than `limit` levels.
    function arraysDeeperThan(value, limit) {
        var frames = [{ array: value, index: 0 }];
        while (frames.length > 0) {
            var frame = frames[frames.length - 1];
            if (frame.index >= frame.array.length) {
                frames.pop();
                continue;
            }
            var element = frame.array[frame.index++];
            if (isArray(element) && !onPath(frames, "array", element)) {
                if (frames.length >= limit) {
                    return true;
                }
                frames.push({ array: element, index: 0 });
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
                return original.apply(this, arguments);
            };
        });
    }
    // join and toString stop at the engine's own call depth limit; this one
    // does not.
    guardArrayMethod("toLocaleString");

    // Every operation on a proxy goes through its target and its handler, one
    // native call per proxy: a chain of proxies is nested as deeply as a value.
    // Each proxy is made with a handler of its own that keeps the proxy's
    // depth, answers a read of the depth's key through the proxy, and passes
    // the rest on to the script's handler, with that handler as `this` for
    // the traps it has when the proxy is made (a trap added later is found
    // through the prototype). The other traps stay unset, so that the engine
    // passes them on to the target itself: a trap on every level would make
    // the engine's checks of trap results go down the chain again on each
    // level. (A table from proxies to depths would need a WeakMap, which this
    // engine does not survive.)
    var depthKey = Symbol("proxy depth");
    var handlerKey = Symbol("proxy handler");
    var trapNames = ["getPrototypeOf", "setPrototypeOf", "isExtensible", "preventExtensions",
        "getOwnPropertyDescriptor", "defineProperty", "has", "set", "deleteProperty", "ownKeys", "apply",
        "construct"];
    var forwarders = {};
    trapNames.forEach(function (name) {
        var fallback = Reflect[name];
        forwarders[name] = function () {
            var handler = this[handlerKey];
            var trap = handler[name];
            if (trap === undefined || trap === null) {
                return fallback.apply(undefined, arguments);
            }
            return trap.apply(handler, arguments);
        };
    });
    function depthGet(target, key, receiver) {
        if (key === depthKey) {
            return this[depthKey];
        }
        var handler = this[handlerKey];
        var trap = handler.get;
        if (trap === undefined || trap === null) {
            return Reflect.get(target, key, receiver);
        }
        return trap.call(handler, target, key, receiver);
    }
    // The depth of a proxy; 0 for any other object and -1 for a revoked proxy.
    function depthOf(value) {
        if (!isObject(value)) {
            return 0;
        }
        try {
            var depth = value[depthKey];
            return typeof depth === "number" ? depth : 0;
        } catch (e) {
            return -1;
        }
    }
    function depthHandler(target, handler) {
        var targetDepth = depthOf(target);
        var handlerDepth = depthOf(handler);
        var depth = Math.max(targetDepth, handlerDepth) + 1;
        if (depth > maxDepth) {
            refuse("Proxy");
        }
        if (!isObject(handler) || targetDepth < 0 || handlerDepth < 0) {
            return handler; // the engine's own TypeError
        }
        // Defined, not assigned: a frozen handler's traps would refuse an
        // assignment. (This engine's Object.create leaves out symbol keys.)
        var own = Object.create(handler);
        Object.defineProperty(own, "get", { value: depthGet });
        Object.defineProperty(own, handlerKey, { value: handler });
        Object.defineProperty(own, depthKey, { value: depth });
        trapNames.forEach(function (name) {
            var trap = handler[name];
            if (trap !== undefined && trap !== null) {
                Object.defineProperty(own, name, { value: forwarders[name] });
            }
        });
        return own;
    }
    var OriginalProxy = Proxy;
    var originalRevocable = Proxy.revocable;
    var GuardedProxy = function Proxy(target, handler) {
        if (!(this instanceof GuardedProxy)) {
            return OriginalProxy(target, handler); // the engine's own TypeError
        }
        return new OriginalProxy(target, depthHandler(target, handler));
    };
    GuardedProxy.revocable = function revocable(target, handler) {
        return originalRevocable.call(OriginalProxy, target, depthHandler(target, handler));
    };
    Object.defineProperty(this, "Proxy", { configurable: true, writable: true, enumerable: false,
        value: GuardedProxy });

    ["WeakMap", "WeakSet"].forEach(function (name) {
        var refused = function () {
            throw new TypeError(name + " is not supported: this engine ends the program when it collects its keys");
        };
        Object.defineProperty(this, name, { configurable: true, writable: true, enumerable: false,
            value: refused });
    }, this);
}))js");

} // namespace

// One maxDepth bounds the three kinds of nesting alike. With maxDepth 2, JSON.stringify copies {a:
// {}} but refuses {a: {b: {}}}: the frame stack, which starts with one frame for the root holder,
// has three entries when b is reached. toLocaleString takes [[]] and refuses [[[]]], though the
// innermost array is empty. A proxy counts one more than the deeper of its target and handler, so
// a third proxy around two others is refused. An object met twice side by side, as x in {a: x, b:
// x}, is no cycle: its frame is popped before b is read.
void installDepthGuards(QJSEngine& engine, int maxDepth)
{
    // Owned by the engine, which it outlives no longer than the guard's script.
    const QJSValue check = engine.newQObject(new PlainDataCheck(engine, maxDepth));
    // The source defines Proxy, WeakMap and WeakSet on its `this`, so the instance must be the
    // global object for a script's plain names to find the replacements. The argument list follows
    // the parameters of the source's function: the limit, then the check. The stringify closure
    // refers to the check, which keeps its wrapper from being collected while that guard is
    // reachable. The helpers taken from Object, such as create and getOwnPropertyNames, are stored
    // during this call, so later assignments to those properties do not reach the copying code. A
    // second call on the same engine would wrap the guards themselves.
    const QJSValue installed
        = engine.evaluate(depthGuardSource).callWithInstance(engine.globalObject(), { maxDepth, check });
    // The guard function returns nothing, so a completed installation gives undefined here, while
    // an Error thrown inside it comes back as the call's result instead of as a C++ exception. The
    // steps run in the order of the source: JSON.stringify, toLocaleString, Proxy, then WeakMap
    // and WeakSet. What was replaced before a throw stays replaced. A built-in that is not a
    // function is no error for the first two: the replace helper leaves it alone and goes on.
    if (installed.isError()) {
        // The failure is only logged: nothing is thrown or returned, so the caller goes on with
        // the engine and cannot tell from this call that a guard is absent. The text of the error
        // is the one record of which step threw.
        SPDLOG_ERROR("ScriptEngine: depth guards not installed: {}", installed.toString().toStdString());
    }
}

} // namespace kelo::backend
