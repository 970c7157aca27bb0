#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace norvak::shell {

// GTK lays a text the page hands its widgets out whole on the main thread,
// where a tooltip of 20 kB held the window for a second and a select of
// 30,000 options for four; these bound what reaches it.

// Some fifteen lines of a tooltip, as GTK wraps them.
inline constexpr std::size_t kPageTextBytes = 1000;
inline constexpr std::string_view kPageTextCutMark = "…";

// A text cut at kPageTextBytes (on a character boundary) and marked, or none
// when it is within the bound and shown as it is.
[[nodiscard]] std::optional<std::string> cut_page_text(std::string_view text);

// The text as it is, or cut and marked.
[[nodiscard]] std::string bounded_page_text(std::string_view text);

// The engine's dropdown for a select element makes and lays out one menu
// item per option, some 40 µs each (10,000 options: 0.4 s, 30,000: 4 s).
inline constexpr std::size_t kEngineMenuItems = 1000;

enum class OptionListForm {
    // The engine's own dropdown.
    Engine,
    // The shell's list, which lays out only the rows in sight and shows each
    // label bounded.
    Shell,
};

// The engine's dropdown for up to kEngineMenuItems options whose labels are
// all within the bound; the shell's list otherwise. `label_bytes` gives the
// size of the label at an index, and is asked until one is too long.
[[nodiscard]] OptionListForm option_list_form(std::size_t count,
                                              const std::function<std::size_t(std::size_t)>& label_bytes);

} // namespace norvak::shell
