/*
 * Charges texts against the remaining room: with 5 left, longer ones measure 6 and fail, costing
 * nothing.
 */
#include "byte_budget.hpp"

#include <cstring>

namespace norvak::shell {

bool ByteBudget::take(const char* text)
{
    const std::size_t length = strnlen(text, room_ + 1);
    if (length > room_) return false;
    room_ -= length;
    return true;
}

} // namespace norvak::shell
