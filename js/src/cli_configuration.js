// The command-line configuration, run once the table storage is online.
// Filling empty tables with their defaults and the table migration join in
// when the table script API offers them; until then only the shared data step
// runs, and it sets nothing.

function populateSharedData() {
}

export function run() {
    populateSharedData();
    return {};
}
