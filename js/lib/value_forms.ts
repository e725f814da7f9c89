// The forms of the values a client sends: each form tests a value and, where
// the value fails, finds the member that fails, what is there and what the
// member takes, so that a refused request can name all three. A form's test
// and its finding are one walk over the value, so they cannot disagree.

import { isBoolean, isNumber, isString, quotedPrefix } from "./utils.js";

// Where a value fails its form.
export interface FormFault {
    // The failing member below the value: "" for the value itself, else a
    // path as ".attributes.comment" or "[2].addNode".
    path: string;
    // What is there: undefined for a missing member, else its kind or value.
    found: string | undefined;
    // What the form takes there: "a string", "a list", ...
    takes: string;
}

export interface Form<T> {
    // What the form takes, in the words of a message.
    readonly takes: string;
    // The first place where the value fails, or undefined when it has the form.
    fault(value: unknown): FormFault | undefined;
    // Whether the value has the form.
    test(value: unknown): value is T;
}

// What a value is, in the words of a message.
export function kindOf(value: unknown): string {
    if (value === null) {
        return "null";
    }
    if (Array.isArray(value)) {
        return "a list";
    }
    if (value === undefined) {
        return "undefined";
    }
    return typeof value === "object" ? "an object" : "a " + typeof value;
}

export function isRecord(value: unknown): value is { [key: string]: unknown } {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

function form<T>(takes: string, fault: (value: unknown) => FormFault | undefined): Form<T> {
    return { takes, fault, test: (value: unknown): value is T => fault(value) === undefined };
}

function found(value: unknown): string | undefined {
    return value === undefined ? undefined : kindOf(value);
}

// A value that passes a test of its own, described by what it takes.
export function tested<T>(test: (value: unknown) => value is T, takes: string): Form<T> {
    return form<T>(takes, (value) => (test(value) ? undefined : { path: "", found: found(value), takes }));
}

export const stringForm = tested(isString, "a string");
export const numberForm = tested(isNumber, "a number");
export const booleanForm = tested(isBoolean, "true or false");

// One of a few texts, named by the message.
export function oneOf<T extends string>(values: readonly T[], takes?: string): Form<T> {
    const description = takes !== undefined ? takes : "one of " + values.map((v) => JSON.stringify(v)).join(", ");
    return form<T>(description, (value) =>
        isString(value) && (values as readonly string[]).indexOf(value) >= 0
            ? undefined
            : { path: "", found: isString(value) ? quotedPrefix(value) : found(value), takes: description },
    );
}

// A member that may be left out; given, it has the form.
export function optional<T>(inner: Form<T>): Form<T | undefined> {
    return form<T | undefined>(inner.takes, (value) => (value === undefined ? undefined : inner.fault(value)));
}

export function listOf<T>(element: Form<T>, takes = "a list"): Form<T[]> {
    return form<T[]>(takes, (value) => {
        if (!Array.isArray(value)) {
            return { path: "", found: found(value), takes };
        }
        for (let k = 0; k < value.length; ++k) {
            const inner = element.fault(value[k]);
            if (inner !== undefined) {
                return { path: "[" + String(k) + "]" + inner.path, found: inner.found, takes: inner.takes };
            }
        }
        return undefined;
    });
}

export type MemberForms<T> = { readonly [K in keyof T]-?: Form<T[K]> };

// An object whose named members have their forms; other members pass unseen.
// The members are tested in the order they are named.
export function recordOf<T>(members: MemberForms<T>, takes = "an object"): Form<T> {
    const forms = members as unknown as { readonly [key: string]: Form<unknown> };
    return form<T>(takes, (value) => {
        if (!isRecord(value)) {
            return { path: "", found: found(value), takes };
        }
        for (const key of Object.keys(forms)) {
            const inner = forms[key].fault(value[key]);
            if (inner !== undefined) {
                return { path: "." + key + inner.path, found: inner.found, takes: inner.takes };
            }
        }
        return undefined;
    });
}

// A form whose test depends on the whole value, given as a function that
// finds the fault.
export function formOf<T>(takes: string, fault: (value: unknown) => FormFault | undefined): Form<T> {
    return form<T>(takes, fault);
}

// The words of a message for a fault of a member of a record: `member
// "attributes.comment" is wrong (a number): it takes a string`.
export function describeMemberFault(fault: FormFault): string {
    const name = fault.path.charAt(0) === "." ? fault.path.slice(1) : fault.path;
    return (
        "member " +
        JSON.stringify(name) +
        (fault.found === undefined ? " is missing" : " is wrong (" + fault.found + ")") +
        ": it takes " +
        fault.takes
    );
}
