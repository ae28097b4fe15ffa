// Hostile variants of a video file for the fuzz runs: bytes overwritten at random places,
// the file cut short, or both, each mutant made again and again the same from its number.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace tarnwick::fuzz {

enum class Attack { ByteFlips, HeaderFlips, Truncation, FlipsAndTruncation };
inline constexpr int kAttackKinds = 4;

inline const char* AttackName(Attack attack) {
    switch (attack) {
        case Attack::ByteFlips:
            return "byte flips";
        case Attack::HeaderFlips:
            return "header flips";
        case Attack::Truncation:
            return "truncation";
        case Attack::FlipsAndTruncation:
            return "flips + truncation";
    }
    return "?";
}

// Mutant `number` of `original` by `attack`; the same arguments give the same bytes.
inline std::string Mutate(const std::string& original, Attack attack, std::uint64_t number) {
    std::mt19937_64 random(0x7a3c5e1d9b2f4680ULL ^ (number * 0x9e3779b97f4a7c15ULL));
    std::string bytes = original;
    if (bytes.empty()) return bytes;
    auto below = [&](std::size_t n) {
        return static_cast<std::size_t>(random() % (n == 0 ? 1 : n));
    };
    auto flip = [&](std::size_t region) {
        // 1 to 16 bytes: a random value, a single bit, or an extreme value (0, 0xff, 0x7f).
        const std::size_t count = 1 + below(16);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = below(std::min(region, bytes.size()));
            switch (below(3)) {
                case 0:
                    bytes[at] = static_cast<char>(random() & 0xff);
                    break;
                case 1:
                    bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8)));
                    break;
                default: {
                    static const unsigned char kExtremes[] = {0x00, 0xff, 0x7f, 0x80};
                    bytes[at] = static_cast<char>(kExtremes[below(4)]);
                }
            }
        }
    };
    switch (attack) {
        case Attack::ByteFlips:
            flip(bytes.size());
            break;
        case Attack::HeaderFlips:
            flip(4096);
            break;
        case Attack::Truncation:
            bytes.resize(below(bytes.size()));
            break;
        case Attack::FlipsAndTruncation:
            flip(bytes.size());
            bytes.resize(bytes.size() / 4 + below(bytes.size() * 3 / 4));
            break;
    }
    return bytes;
}

}  // namespace tarnwick::fuzz
