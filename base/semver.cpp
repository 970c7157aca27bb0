/*
 * Splits a version text into its parts and writes it back. Parsing works from the right: build
 * metadata is cut off first, then the pre-release, and what remains must be three numbers. The
 * first part that breaks a rule ends the parse with a "version" error, so a caller gets either a
 * complete version or none.
 */
#include "semver.hpp"

#include <charconv>

namespace norvak {
namespace {

bool all_digits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

Result<std::uint64_t> parse_number(std::string_view text, std::string_view what)
{
    // Leading zeros are not allowed in numeric parts, except for "0" itself.
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0'))
        return fail("version", "invalid " + std::string(what) + " number \"" + std::string(text) + "\"");
    std::uint64_t value = 0;
    // The text is known to be all digits, so this can fail only by overflow, as
    // 18446744073709551616 does.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        return fail("version", std::string(what) + " number out of range \"" + std::string(text) + "\"");
    return value;
}

Result<std::vector<std::string>> parse_identifiers(std::string_view text, bool numeric_rules)
{
    std::vector<std::string> identifiers;
    while (true) {
        auto dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        // Refusing an empty part makes "a..b", a trailing dot and an empty text after the sign all
        // fail.
        if (part.empty() || part.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-") !=
                                std::string_view::npos)
            return fail("version", "invalid identifier \"" + std::string(part) + "\"");
        // In a pre-release "rc.01" is refused, while "0" and "01a" pass; build metadata may hold
        // "001".
        if (numeric_rules && all_digits(part) && part.size() > 1 && part.front() == '0')
            return fail("version", "leading zero in pre-release identifier \"" + std::string(part) + "\"");
        identifiers.emplace_back(part);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return identifiers;
}

} // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    SemanticVersion version;
    // The plus sign is looked for first because build metadata may contain hyphens: in "1.0.0+a-b"
    // a search for the hyphen first would take "b" as a pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        auto build = parse_identifiers(text.substr(plus + 1), false);
        if (!build) return std::unexpected(build.error());
        version.build_metadata = std::move(*build);
        text = text.substr(0, plus);
    }
    // Only the first hyphen separates; later ones belong to the identifiers, so "1.0.0-x-y" has
    // the single pre-release identifier "x-y".
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        auto pre = parse_identifiers(text.substr(dash + 1), true);
        if (!pre) return std::unexpected(pre.error());
        version.pre_release = std::move(*pre);
        text = text.substr(0, dash);
    }

    std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    const char* names[] = {"major", "minor", "patch"};
    for (int i = 0; i < 3; ++i) {
        auto dot = text.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return fail("version", "expected MAJOR.MINOR.PATCH");
        auto number = parse_number(text.substr(0, dot), names[i]);
        if (!number) return std::unexpected(number.error());
        *parts[i] = *number;
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    }
    return version;
}

std::string SemanticVersion::to_string() const
{
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    // The lead sign precedes the first identifier and dots the others, so "rc" and "1" become
    // "-rc.1" and an empty list adds nothing.
    auto join = [&](char lead, const std::vector<std::string>& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            text += (i == 0 ? lead : '.') + ids[i];
    };
    join('-', pre_release);
    join('+', build_metadata);
    return text;
}

} // namespace norvak
