// The store's two errors, apart from the store so that every part of the store library can
// raise them without including the run store itself. Plain types; any thread.
#pragma once

#include "world/Errors.hpp"

namespace morvale {

// A store that cannot be used: missing, a folder or a device, empty, damaged, not ours, of a
// newer layout, of another plan, or in use; the message names the file.
class StoreError : public MorvaleError {
public:
    using MorvaleError::MorvaleError;
};

// A store that failed while runs were written to it (a full disk): a failure during the work,
// not a bad store. The rows committed before stay.
class StoreWriteError : public StoreError {
public:
    using StoreError::StoreError;
};

} // namespace morvale
