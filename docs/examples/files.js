// What the examples share: a file that cannot be read or written, or an input
// that is not added, ends the run with an error that names it, so that the
// program's exit code says the run failed.

// The bytes of a file.
export function readInput(path) {
    const data = kelo.io.fs.readFile(given(path, "the file to read"));
    if (data === undefined) {
        kelo.throwError("Cannot read " + path);
    }
    return data;
}

// Writes a file into a folder, which is made when it is missing.
export function writeOutput(dir, name, data) {
    const path = given(dir, "the folder to write " + name + " to") + "/" + name;
    if (!kelo.io.fs.mkpath(dir) || !kelo.io.fs.writeFile(path, data)) {
        kelo.throwError("Cannot write " + path);
    }
}

// An argument of the run that an example needs: one that was not given ends
// the run with an error that says which it is and what the run was given.
function given(argument, what) {
    if (argument === undefined) {
        const givenArguments = JSON.stringify(kelo.sharedData.positionalArguments());
        kelo.throwError("Missing argument: " + what + " (the arguments given: " + givenArguments + ")");
    }
    return argument;
}

// The name of a file without its folder: the id of its input.
export function baseName(path) {
    return path.replace(/^.*\//, "");
}

// Adds the inputs to the job and says, in the order of the inputs, what came
// of each. The results of add() do not come in that order: each names its
// input by the id the input was given.
export function addInputs(inputs) {
    const results = kelo.graphManipulator.add(inputs);
    const statuses = inputs.map((input) => {
        const result = results.find((r) => r.id === input.content.id);
        return input.content.id + " " + (result === undefined ? "not added" : result.status);
    });
    if (results.length !== inputs.length || results.some((r) => r.status !== "success")) {
        kelo.throwError("Not every input was added: " + statuses.join(", "));
    }
    return statuses.join(", ");
}
