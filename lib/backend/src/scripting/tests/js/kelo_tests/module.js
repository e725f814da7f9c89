// Functions the engine tests run as module functions.
import { twice } from "./helper.js";
import { hundred } from "qrc:/js/kelo_tests/absolute.js";

let counter = 0;

export function increment() {
    counter += 1;
    return counter;
}

export function run(x) {
    return twice(x) + hundred();
}

export function echo(...args) {
    return args;
}

export function describe(...args) {
    return args.map((arg) => (Array.isArray(arg) ? "array" : arg === null ? "null" : typeof arg));
}

export function withNulls() {
    return { a: 1, b: null, c: undefined, d: [1, null, 2], e: [undefined], f: { g: null } };
}

export function nothing() {
    return undefined;
}

export function returnsError() {
    return new Error("returned, not thrown");
}

export function throwsError() {
    throw new TypeError("thrown");
}

export function throwsString() {
    throw "x";
}

export function throwsNumber() {
    throw 42;
}

export function throwsObject() {
    throw { reason: "plain object" };
}

export function referenceError() {
    let a = 1;
    return a + notDefinedAnywhere;
}

export function keloThrowError() {
    kelo.throwError("x");
}

export function catchKeloThrowError() {
    try {
        kelo.throwError("caught text");
    } catch (e) {
        return e.message;
    }
    return "not thrown";
}

export function recurse(n) {
    return n <= 0 ? 0 : 1 + recurse(n - 1);
}

export function dateAndBuffer() {
    const bytes = new Uint8Array([1, 2, 3]);
    return { date: new Date(Date.UTC(2020, 0, 2, 3, 4, 5)), buffer: bytes.buffer };
}

export function cyclic() {
    const a = { name: "a", list: [] };
    a.self = a;
    a.list.push(a, 1);
    return a;
}

export function deep(levels) {
    let value = 0;
    for (let i = 0; i < levels; ++i) {
        value = { next: value };
    }
    return value;
}

export const notAFunction = 5;
