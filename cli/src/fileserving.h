#pragma once
// GET requests: the path a target names below the server root, the MIME type
// of a file name, and opening a file so that nothing outside the root is
// served.

#include <QString>

#include <optional>
#include <string>

namespace kelo::cli {

// "/" in front when missing, "/index.html" for "/"; nothing (a bad request)
// when a segment is "..".
std::optional<QString> prepareGetPath(QString path);

// By the ending of the file name, case-sensitive; "application/text" for any
// other ending.
QString mimeTypeForFileName(const QString& fileName);

struct OpenedFile {
    // -1 when the file is not served.
    int fd = -1;
    // 200 when opened; 404 when it (or a directory on its way) does not exist
    // or lies outside the root; 500 when it cannot be opened or is no regular
    // file.
    int status = 500;
    long long size = 0;
    // Why it is not served (empty for the plain cases).
    std::string reason;
};

// Opens `relativePath` below the directory `root` for reading. Symbolic links
// are followed only while they stay below the root. The caller closes fd.
OpenedFile openBelowRoot(const std::string& root, const std::string& relativePath);

} // namespace kelo::cli
