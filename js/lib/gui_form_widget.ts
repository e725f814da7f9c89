// Rows of form dialogs. A row names its value by key; the dialog's answer
// gives the values by these keys.

import type { FormRowConfig } from "qrc:/js/lib/generated/typeguard.js";

export function createCheckBoxRow(key: string, name: string, initialValue: boolean): FormRowConfig {
    return { key, name, config: { type: "checkBox", content: { initialValue } } };
}

export interface SpinBoxRowInput {
    key: string;
    name: string;
    min: number;
    max: number;
    decimals: number;
    initialValue: number;
}

export function createSpinBoxRow(input: SpinBoxRowInput): FormRowConfig {
    return {
        key: input.key,
        name: input.name,
        config: {
            type: "spinBox",
            content: { initialValue: input.initialValue, min: input.min, max: input.max, decimals: input.decimals },
        },
    };
}

export interface DropDownRowInput<T> {
    key: string;
    name: string;
    values: readonly T[];
    toId: (value: T) => string;
    toName: (value: T) => string;
    computeInitialValueIndex: () => number;
}

export function createDropDownRow<T>(input: DropDownRowInput<T>): FormRowConfig {
    const entries = input.values.map((value) => ({ id: input.toId(value), text: input.toName(value) }));
    // An index beyond either end picks the nearest entry.
    const index = Math.max(0, Math.min(entries.length - 1, input.computeInitialValueIndex()));
    return {
        key: input.key,
        name: input.name,
        config: { type: "dropDown", content: { initialValue: entries.length === 0 ? "" : entries[index].id, entries } },
    };
}

export function createLineEditRow(key: string, name: string, initialValue: string): FormRowConfig {
    return { key, name, config: { type: "lineEdit", content: { initialValue } } };
}

export function createTextEditRow(key: string, name: string, initialValue: string): FormRowConfig {
    return { key, name, config: { type: "textEdit", content: { initialValue } } };
}

export function createLabelRow(key: string, name: string, initialValue: string): FormRowConfig {
    return { key, name, config: { type: "label", content: { initialValue } } };
}
