/*
 * Returns the version macros that VersionStamp.hpp brings in, and a fixed licence text, as string
 * views.
 */
#include "world/Version.hpp"

#include "VersionStamp.hpp"

namespace morvale {

std::string_view ProjectVersion()
{
    return MORVALE_PROJECT_VERSION;
}

std::string_view ProgramVersion()
{
    return MORVALE_PROGRAM_VERSION;
}

std::string_view ProgramCommit()
{
    return MORVALE_COMMIT;
}

std::string_view LicenceNotice()
{
    // The last line has no newline: whoever prints the text ends it.
    return "Copyright (C) 2026 Morvale maintainers.\n"
           "Free software under the MIT licence (see LICENSE, or /usr/share/doc/morvale/copyright\n"
           "once installed): there is NO WARRANTY, to the extent permitted by law.";
}

} // namespace morvale
