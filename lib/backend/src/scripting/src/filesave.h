#pragma once
// Writing a file whole or not at all: the content goes to a temporary file
// beside the target, which is renamed over it on commit.

#include <QByteArray>
#include <QString>

namespace kelo::backend {

// The temporary of a target "name" is ".name.kelo-save-" and six letters or
// digits. It is locked while it is written; one that is not locked was left
// by a program that ended part way, and the next save of the target removes
// it, looking only where there may be one, never at the rest of the folder: a
// save that runs alone takes the first name, "000000"; saves that run beside
// it take random names, each written first into the target's record
// ".name.kelo-save-record", which the last of those saves to end removes. Other files
// beside the target are never touched.
class FileSave {
public:
    // A symbolic link is followed: the file it leads to is written.
    explicit FileSave(const QString& path);
    ~FileSave();
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    bool open();
    // All of the content or false.
    bool write(const QByteArray& content);
    // Renames the temporary over the target: false, and the target as it was, on failure.
    bool commit();
    // Removes the temporary; the target stays as it was.
    void cancelWriting();

    QString errorString() const { return m_error; }

private:
    bool fail(const QString& what);
    bool opened(int fd, const QString& temporary);
    void leaveRecord();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    QByteArray m_recordPath;
    // The record, locked shared from open to the end of the save.
    int m_record = -1;
    QString m_error;
};

} // namespace kelo::backend
