#pragma once

#include <string_view>

namespace norvak::shell {

// What an entry of the engine's context menu would do, as far as the shell
// has a say in it.
enum class ContextEntry {
    // Follows the link under the pointer.
    OpenLink,
    // Opens a link, an image, a frame or media in a new window.
    OpenInNewWindow,
    // Saves a link, an image or media as a file.
    Download,
    // Opens the engine's inspector.
    Inspect,
    // Loads the page again.
    Reload,
    // Acts on the page, the clipboard or the history, or is the engine's
    // own entry: history, editing, media controls, the PDF viewer, emoji.
    InPage,
};

enum class EntryChoice {
    Keep,
    Drop,
    // Replaced by an entry of the same label that loads the link in the
    // window itself.
    OpenInWindow,
    // Replaced by an entry of the same label that reloads the window's page.
    ReloadWindow,
};

// What is on screen where the menu opens.
enum class ShownDocument { Page, Pdf };

struct ContextTarget {
    // The link under the pointer; empty for none.
    std::string_view link_url;
    ShownDocument document = ShownDocument::Page;
};

// What becomes of an entry offered on the target. New windows are refused
// and downloads cancelled as they start, and the inspector is off, so those
// entries would do nothing. The engine's own Open Link opens a link with a new-window
// target in a new window, which does nothing either; the window loads the
// link itself instead, for http and https links only: the engine cannot
// show the others (mail, telephone) and hands them to no program, and a
// javascript: link loaded by the window would run in the top page rather
// than in the frame that holds it. The engine's Reload in its PDF viewer
// empties the viewer without loading the document again; the window's own
// reload loads it.
[[nodiscard]] EntryChoice choose_entry(ContextEntry entry, const ContextTarget& target);

} // namespace norvak::shell
