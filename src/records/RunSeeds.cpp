/*
 * Derives run seeds by hashing, with no stored state, so equal inputs give equal seeds.
 * ExperimentRunSeed folds the settings other than ration into the base seed and passes it to
 * DeriveRunSeed. Any change to the constants, the key's format or the mixing order changes the
 * seeds of existing plans.
 */
#include "records/RunSeeds.hpp"

namespace morvale {

namespace {

std::uint64_t SplitMix(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

} // namespace

std::uint64_t Fnv1a(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // The cast keeps a byte above 127 from being sign-extended, which would make the hash
        // depend on whether char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::int64_t DeriveRunSeed(std::int64_t sweepSeed, std::int32_t ration, std::int32_t run)
{
    // Ration and run enter at different depths, so swapping their values does not simply give the
    // same input.
    const std::uint64_t mixed = SplitMix(SplitMix(SplitMix(static_cast<std::uint64_t>(sweepSeed)) ^
                                                  static_cast<std::uint64_t>(ration)) ^
                                         static_cast<std::uint64_t>(run));
    return static_cast<std::int64_t>(mixed & 0xFFFFFFFFULL);
}

std::int64_t ExperimentRunSeed(std::int64_t baseSeed, const PlanPoint& point,
                               std::int32_t replicate)
{
    std::string key = std::to_string(point.landscape) + ';' + std::to_string(point.move) + ';' +
                      std::to_string(point.population) + ';' + std::to_string(point.patches) + ';' +
                      std::to_string(point.width);
    for (const std::string& picture : point.pictures) {
        // The length before each path keeps neighbouring paths apart whatever characters they
        // contain: "a" adds ";1:a" and an empty path ";0:".
        key += ';' + std::to_string(picture.size()) + ':' + picture;
    }
    // The independent sweep's derivation, with the point's other factors mixed into the base.
    const auto base = static_cast<std::int64_t>(static_cast<std::uint64_t>(baseSeed) ^ Fnv1a(key));
    return DeriveRunSeed(base, point.ration, replicate);
}

} // namespace morvale
