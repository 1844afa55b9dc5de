// The files a user names as input, checked before they are read: a plan file is read whole only
// when it is a regular file of at most MostPlanBytes, and a picture file must be a regular file,
// so that a folder or a device such as /dev/zero is refused at once instead of read forever.
// Used by the command line and the Python module; free functions, safe from any thread.
#pragma once

#include "plans/Plan.hpp"

#include <string>

namespace morvale {

// A plan file that cannot be read: missing, a folder, a device, or too long for a plan.
class PlanFileError : public PlanError {
public:
    using PlanError::PlanError;
};

// The text of a plan file. Throws PlanFileError.
std::string ReadPlanFile(const std::string& path);

// Throws PictureError when `path` names a folder or something else that is not a regular file.
// A missing file is left to the picture loader, whose message says so.
void CheckPictureFile(const std::string& path);

} // namespace morvale
