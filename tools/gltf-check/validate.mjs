// Validates GLB files with the Khronos glTF validator. Prints one line per
// file: the path, the numbers of errors and warnings, then every error and
// warning code with its pointer. Exits 1 when a file has errors.
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const validator = require("gltf-validator");

let failed = false;
for (const path of process.argv.slice(2)) {
    const bytes = new Uint8Array(await readFile(path));
    const report = await validator.validateBytes(bytes, { maxIssues: 0 });
    const issues = report.issues;
    const listed = issues.messages
        .filter((m) => m.severity <= 1)
        .map((m) => `${m.severity === 0 ? "error" : "warning"} ${m.code} ${m.pointer ?? ""}`);
    console.log(`${path} errors ${issues.numErrors} warnings ${issues.numWarnings}`);
    for (const line of listed) {
        console.log(`  ${line}`);
    }
    failed = failed || issues.numErrors > 0;
}
process.exit(failed ? 1 : 0);
