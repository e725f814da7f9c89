// Array access that ends the run instead of yielding undefined.

export function itemAt<T>(index: number, array: readonly T[]): T {
    const item = array[index];
    if (item === undefined) {
        return kelo.throwError("Out of bounds access: " + array.length + " vs " + index);
    }
    return item;
}

export function front<T>(array: readonly T[]): T {
    if (array.length === 0) {
        return kelo.throwError("front() called for empty array");
    }
    return array[0];
}

export function back<T>(array: readonly T[]): T {
    if (array.length === 0) {
        return kelo.throwError("back() called for empty array");
    }
    return array[array.length - 1];
}
