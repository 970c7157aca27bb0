/*
 * Asks GLib for the character class, so the locale plays no part.
 */
#include "unicode.hpp"

#include <glib.h>

namespace norvak {

bool is_alphanumeric(char32_t code_point)
{
    return g_unichar_isalnum(static_cast<gunichar>(code_point)) != FALSE;
}

} // namespace norvak
