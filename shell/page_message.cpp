/*
 * Maps a refusal's name to its enum value by exact comparison; an unknown name yields nullopt.
 */
#include "page_message.hpp"

namespace norvak::shell {

std::optional<MessageRefusal> decode_refusal(std::string_view name)
{
    if (name == kRefusedTooLarge) return MessageRefusal::TooLarge;
    if (name == kRefusedInFlight) return MessageRefusal::TooManyInFlight;
    return std::nullopt;
}

} // namespace norvak::shell
