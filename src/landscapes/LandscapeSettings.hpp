// What a landscape is drawn from besides the world, and what it gives back to show: the typed
// form of the window's Patches fields. The command line, Python and fresh runs fill these in
// directly; the window reads them from its edits (GenerateLandscape with a window).
#pragma once

#include <cstdint>
#include <optional>

namespace morvale {

struct LandscapeSettings {
    std::int32_t patches = 1; // the Patches field's first value
    std::int32_t width = 15;  // the Width field's first value
};

// What a generator leaves for the window to show; most leave nothing.
struct LandscapeReport {
    // The last patch's count of replaced coordinates, for the Bad Indices field.
    std::optional<std::int32_t> badIndices;
};

} // namespace morvale
