/*
 * Classifies code points through ICU's character properties.
 */
#include "unicode.hpp"

#include <unicode/uchar.h>

namespace norvak {

bool is_alphanumeric(char32_t code_point)
{
    const auto c = static_cast<UChar32>(code_point);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    // Digits such as "5" are not alphabetic, so the number categories need their own test.
    const auto category = static_cast<UCharCategory>(u_charType(c));
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

} // namespace norvak
