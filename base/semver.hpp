/*
 * Keeps a version as three numbers and two identifier lists; to_string gives back any text that
 * parse accepted.
 */
#pragma once

#include "error.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvak {

// A semantic version: MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD].
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // The identifiers between the dots, kept as text even when numeric; empty when there is no
    // such part.
    std::vector<std::string> pre_release;
    std::vector<std::string> build_metadata;

    [[nodiscard]] static Result<SemanticVersion> parse(std::string_view text);
    // The written-out form, "1.8.0".
    [[nodiscard]] std::string to_string() const;

    // Build metadata counts here, so 1.0.0+a and 1.0.0+b are unequal.
    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

} // namespace norvak
