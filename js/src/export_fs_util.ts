// Export files and links under cleaned names; a failure is logged and gives
// no path, so callers can leave the file out and go on.

import { cleanFileName } from "qrc:/js/lib/utils.js";

export function createPath(cleanDir: string, fileName: string, extension: string): string {
    const path = cleanDir + "/" + cleanFileName(fileName);
    return extension === "" ? path : path + "." + cleanFileName(extension);
}

export function writeFile(
    cleanDir: string,
    fileName: string,
    extension: string,
    data: ArrayBuffer | string,
): string | undefined {
    if (!kelo.io.fs.mkpath(cleanDir)) {
        kelo.util.error("writeFile(): " + kelo.util.translate("ErrorCreatingPath") + ": " + cleanDir);
        return undefined;
    }
    const path = createPath(cleanDir, fileName, extension);
    if (!kelo.io.fs.writeFile(path, data)) {
        kelo.util.error("writeFile(): " + kelo.util.translate("ErrorWritingFile"));
        return undefined;
    }
    return path;
}

export function symlink(targetPath: string, cleanLinkDir: string, linkName: string): string | undefined {
    if (!kelo.io.fs.mkpath(cleanLinkDir)) {
        kelo.util.error("symlink(): " + kelo.util.translate("ErrorCreatingPath") + ": " + cleanLinkDir);
        return undefined;
    }
    const linkPath = linkName === "" ? cleanLinkDir : cleanLinkDir + "/" + cleanFileName(linkName);
    if (!kelo.io.fs.symlink(targetPath, linkPath)) {
        kelo.util.error("symlink(): " + kelo.util.translate("ErrorCreatingLink") + ": " + linkPath);
        return undefined;
    }
    return linkPath;
}
