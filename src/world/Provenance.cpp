#include "world/Provenance.hpp"

#include "BuildFlags.hpp"
#include "world/SearchPolicy.hpp"
#include "world/Version.hpp"

#include <fstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace morvale {

namespace {

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64": the distribution when it says
// its name, then the kernel.
std::string OperatingSystem()
{
    std::string text;
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        constexpr std::string_view Key = "PRETTY_NAME=";
        if (line.starts_with(Key)) {
            text = line.substr(Key.size());
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                text = text.substr(1, text.size() - 2);
            }
            text += ", ";
        }
    }
    utsname system{};
    if (::uname(&system) != 0) {
        return text + "unknown";
    }
    return text + system.sysname + " " + system.release + " " + system.machine;
}

// What a fresh run's engine takes: the world's default policy on this processor.
std::string CodePath()
{
    return SearchPolicy{}.WideCodeInUse() ? "wide (AVX2)" : "plain";
}

} // namespace

std::string HostName()
{
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? name : "unknown";
}

std::vector<ProvenanceField> Provenance(const std::string& planHash, const std::string& baseSeed)
{
    const std::string commit(ProgramCommit());
    // The system does not change under a running program: read once, not at every result.
    static const std::string os = OperatingSystem();
    std::vector<ProvenanceField> fields{
        {"version", std::string(ProjectVersion())},
        {"commit", commit.empty() ? "unknown" : commit},
        {"compiler", MORVALE_COMPILER},
        {"build_type", MORVALE_BUILD_TYPE},
        {"flags", MORVALE_BUILD_FLAGS},
        {"code_path", CodePath()},
        {"os", os},
        {"host", HostName()},
    };
    if (!planHash.empty()) {
        fields.push_back({"plan_hash", planHash});
    }
    if (!baseSeed.empty()) {
        fields.push_back({"base_seed", baseSeed});
    }
    return fields;
}

} // namespace morvale
