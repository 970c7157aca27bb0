#pragma once

namespace norvak {

// A letter or a number of any script: the Unicode general categories L* and N*.
[[nodiscard]] bool is_alphanumeric(char32_t code_point);

} // namespace norvak
