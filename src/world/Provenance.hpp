// Where an output came from, for checking a figure from another machine: the program's version
// and commit, the compiler and its flags, the engine's code path (the wide AVX2 paths or the
// plain ones), the operating system and host, and the plan's hash and base seed where there is
// a plan or a seed. Every writer of a store, a table's metadata, `--version --verbose` and
// Python's results take their fields from here. Safe from any thread.
#pragma once

#include <string>
#include <vector>

namespace morvale {

struct ProvenanceField {
    std::string name;
    std::string value;
    bool operator==(const ProvenanceField&) const = default;
};

// The build's and this machine's fields, then `plan_hash` and `base_seed` when they are not
// empty, in that order; every value is text.
std::vector<ProvenanceField> Provenance(const std::string& planHash = {},
                                        const std::string& baseSeed = {});

// This machine's name, "unknown" when the system does not say.
std::string HostName();

} // namespace morvale
