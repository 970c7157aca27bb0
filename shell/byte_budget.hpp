#pragma once

#include <cstddef>

namespace norvak::shell {

// Measures the texts of a request (its URL, its header names and values)
// against one budget of bytes before any is copied, reading none further
// than the budget allows: a text a page made huge costs no more to refuse
// than the budget itself.
class ByteBudget {
public:
    explicit ByteBudget(std::size_t bytes) : room_(bytes) {}

    // Whether the NUL-terminated `text` fits in what is left, which it then
    // takes. One that does not fit is read at most one byte past the room.
    [[nodiscard]] bool take(const char* text);

private:
    std::size_t room_;
};

} // namespace norvak::shell
