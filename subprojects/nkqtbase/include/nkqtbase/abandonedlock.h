#pragma once
// A lock file that its writer left empty. Qt's lock files (QSettings writes
// behind one) hold the writer's process id, which tells a later program that
// the writer is gone; a writer that ends between making the file and writing
// its id into it leaves an empty one, which Qt takes for held until it is
// half a minute old, so that the next write of the settings waits it out.

#include <QString>

#include <chrono>

namespace nkqtbase {

// How long after its making an empty lock may still be one a writer is
// about to fill: Qt locks the file within a moment of making it.
inline constexpr std::chrono::milliseconds lockFillTime { 1000 };

// Removes the lock file `lockFileName` when it is empty and no process holds
// it (the lock a writer takes on the file as long as it writes: flock). An
// empty lock younger than lockFillTime is looked at again once it is that
// old. True when it was removed.
bool removeAbandonedLockFile(const QString& lockFileName);

} // namespace nkqtbase
