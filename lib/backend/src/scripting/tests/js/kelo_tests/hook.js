// What a hook module sees of kelo in each engine.
export function visible() {
    const paths = ["ui", "graphManipulator", "documentCreator", "io.fs", "io.sql", "internal", "classifier",
        "locale", "cam.nest2", "cam.nest3", "graph", "node", "tables", "util", "sharedData", "io.settings",
        "io.net.http", "geo.assembly", "geo.brep", "geo.util", "cam.bend", "cam.laser", "cam.util"];
    const result = {};
    for (const path of paths) {
        let value = kelo;
        for (const part of path.split(".")) {
            value = value === undefined ? undefined : value[part];
        }
        result[path] = value !== undefined;
    }
    return result;
}

export function version() {
    return kelo.version();
}
