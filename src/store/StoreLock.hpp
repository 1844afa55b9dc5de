// The writer's lock on a run store: an flock on STORE.lock beside it, held by the one process
// that writes the store (RunStore) for as long as it writes. The system drops the lock when that
// process ends however it ends, so a killed experiment never leaves its store locked; readers
// never take it. Owned by the RunStore; not shared between threads.
#pragma once

#include "world/Provenance.hpp" // HostName: the store records its writer's host

#include <string>

namespace morvale {

// The lock file's name for the store at `storePath`.
std::string StoreLockPath(const std::string& storePath);

class StoreLock {
public:
    // Takes the lock at once or throws StoreError naming the process that holds it (its pid,
    // program and host, as that process wrote them into the lock file). A lock file left by a
    // process that has ended is taken over.
    explicit StoreLock(const std::string& storePath);
    // Removes the lock file and lets go.
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    std::string path_;
    int descriptor_ = -1;
};

} // namespace morvale
