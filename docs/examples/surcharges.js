// The surcharges of the tables read, one changed and stored so that later
// runs find it, and the built-in surcharges put back.
//
//   kelocli --script-dir docs/examples -c -m surcharges.js --function run
//   kelocli --script-dir docs/examples -c -m surcharges.js --function set globalFactor 0.4
//   kelocli --script-dir docs/examples -c -m surcharges.js --function reset
//
// A change reaches the table store only with kelo.tables.commit(); without it
// the change is this run's alone.

// One line per surcharge: its type and its value.
function surchargeLines() {
    return kelo.tables
        .get("surcharge")
        .content.map((row) => row.type + " " + row.value)
        .join("\n");
}

export function run() {
    return surchargeLines();
}

// Sets the value of the surcharge of a type and stores the table.
export function set() {
    const [type, value] = kelo.sharedData.positionalArguments();
    const rows = kelo.tables.get("surcharge").content;
    if (!rows.some((row) => row.type === type)) {
        kelo.throwError("No surcharge of type " + type + " (expecting one of " + rows.map((row) => row.type).join(", ") + ")");
    }
    if (!(Number(value) >= 0)) {
        kelo.throwError("Not a surcharge value: " + value);
    }
    kelo.tables.setInternalTable({
        type: "surcharge",
        content: rows.map((row) => (row.type === type ? Object.assign({}, row, { value: Number(value) }) : row)),
    });
    kelo.tables.commit();
    return surchargeLines();
}

// The built-in surcharges again, stored.
export function reset() {
    kelo.tables.setInternalTable(kelo.tables.getDefault("surcharge"));
    kelo.tables.commit();
    return surchargeLines();
}
