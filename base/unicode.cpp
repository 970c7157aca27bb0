#include "unicode.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace norvak {

bool is_alphanumeric(char32_t code_point)
{
    const auto c = static_cast<UChar32>(code_point);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    // Digits such as "5" are not alphabetic, so the number categories need their own test.
    const auto category = static_cast<UCharCategory>(u_charType(c));
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

std::string search_folded(std::string_view text, std::size_t max_characters)
{
    // Most labels are ASCII, where the fold is only lower case: ICU's round
    // trip through UTF-16 would cost ten times as much.
    const std::string_view ascii = text.substr(0, max_characters);
    if (std::ranges::all_of(ascii, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(ascii);
        std::ranges::transform(out, out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        return out;
    }
    // Each character is at most four bytes, so the start read is enough.
    const std::string_view start = text.substr(0, max_characters * 4);
    icu::UnicodeString characters =
        icu::UnicodeString::fromUTF8(icu::StringPiece(start.data(), static_cast<int32_t>(start.size())));
    const int32_t kept = characters.moveIndex32(0, static_cast<int32_t>(max_characters));
    characters.truncate(kept);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString folded = fold->normalize(characters, status);
    std::string out;
    if (U_SUCCESS(status)) folded.toUTF8String(out);
    return out;
}

} // namespace norvak
