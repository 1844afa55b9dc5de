// The program's version as this build knows it: the project's version from CMake, followed by
// the git commit when the build came from a checkout ("7.0 (commit 1a2b3c4)"). Constant data,
// safe from any thread.
#pragma once

#include <string_view>

namespace morvale {

// The project's version alone, for example "7.0".
std::string_view ProjectVersion();
// The version with the commit, when known: what --version, JSON outputs and stores report.
std::string_view ProgramVersion();
// The git commit alone ("1a2b3c4"), or "" for a build outside a checkout.
std::string_view ProgramCommit();
// What --version prints after the first line: copyright holder and licence.
std::string_view LicenceNotice();

} // namespace morvale
