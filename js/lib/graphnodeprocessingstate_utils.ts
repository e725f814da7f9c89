// The order in which a node passes its processing states: a node sent back
// to an earlier state redoes everything from there.

import type { GraphNodeProcessingState } from "./generated/enum.js";

const stateOrder: { readonly [state: string]: number } = {
    CreateWorkStep: 1,
    UpdateWorkStep: 2,
    CreateSources: 3,
    FillFromSources: 4,
    AfterFillFromSources: 5,
    Finished: 6,
};

function rank(state: GraphNodeProcessingState): number {
    const value = stateOrder[state];
    return value === undefined ? kelo.throwError("less(): Missing State in Map") : value;
}

export function less(lhs: GraphNodeProcessingState, rhs: GraphNodeProcessingState): boolean {
    return rank(lhs) < rank(rhs);
}

// The earlier of two states.
export function min(lhs: GraphNodeProcessingState, rhs: GraphNodeProcessingState): GraphNodeProcessingState {
    return less(rhs, lhs) ? rhs : lhs;
}
