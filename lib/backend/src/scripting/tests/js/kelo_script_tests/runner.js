// A small test runner for library modules: each case compares the JSON text
// of a result, or the message a run ends with, and failures are collected as
// text for the native test to print.

export function createRunner() {
    const failures = [];
    const describe = (value) => (value === undefined ? "undefined" : JSON.stringify(value));
    return {
        failures,
        equal(name, actual, expected) {
            if (describe(actual) !== describe(expected)) {
                failures.push(name + ": got " + describe(actual) + ", expected " + describe(expected));
            }
        },
        throws(name, run, message) {
            try {
                const result = run();
                failures.push(name + ": returned " + describe(result) + ", expected the error \"" + message + "\"");
            } catch (error) {
                if (String(error.message) !== message) {
                    failures.push(name + ": error \"" + error.message + "\", expected \"" + message + "\"");
                }
            }
        },
    };
}
