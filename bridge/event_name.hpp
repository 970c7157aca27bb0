#pragma once

#include <string_view>

namespace norvak::bridge {

// Letters and digits of any script and "-", "/", ":", "_"; the empty name
// is valid. Text that is not UTF-8 is not a name.
[[nodiscard]] bool is_valid_event_name(std::string_view name);

} // namespace norvak::bridge
