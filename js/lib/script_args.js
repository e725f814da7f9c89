// Script arguments: the values of the command-line option script-arg, each the
// JSON text of an object {"type": key, "content": value}.

function isObject(value) {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isOptionalString(value) {
    return value === undefined || typeof value === "string";
}

function isOptionalNumber(value) {
    return value === undefined || typeof value === "number";
}

// The check that the content of each known key must pass.
const contentTests = {
    projectConfig: (content) => isObject(content) && isOptionalString(content.id),
    erpExportConfig: (content) => isObject(content)
        && isOptionalString(content.serverUrl)
        && isOptionalString(content.filePath)
        && isOptionalNumber(content.articleNameMaxLength),
    // The folders the batch conversion may take (and then remove) input
    // files from. A command-line value, so that no request can widen it.
    lumboInputDirs: (content) => Array.isArray(content) && content.every((dir) => typeof dir === "string"),
};

// The content of the first script argument of the given key whose content
// passes the key's check; undefined when there is none, and always for a key
// without a check. An argument that is no valid JSON ends the run with the
// parser's error, whatever key is asked for.
export function getScriptArg(key) {
    const test = Object.prototype.hasOwnProperty.call(contentTests, key) ? contentTests[key] : undefined;
    for (const text of kelo.sharedData.scriptArgs()) {
        const arg = JSON.parse(text);
        if (test === undefined || !isObject(arg) || arg.type !== key || !test(arg.content)) {
            continue;
        }
        return arg.content;
    }
    return undefined;
}
