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

} // namespace morvale
