/*
 * Checks whether a context menu entry is kept, dropped or replaced by an action of the shell's
 * window, given the entry, its link and the kind of document shown. One table drives one function,
 * with no menu or engine involved.
 */
#include "shell/context_menu_entries.hpp"

#include <gtest/gtest.h>

namespace norvak::shell {
namespace {

TEST(ContextMenuEntries, EachEntryDoesWhatItSaysOrIsLeftOut)
{
    struct Case {
        ContextEntry entry;
        std::string_view link;
        EntryChoice expected;
        // Last and defaulted, so rows that leave it out are about an ordinary page.
        ShownDocument document = ShownDocument::Page;
    };
    for (const Case& c : std::initializer_list<Case>{
             {ContextEntry::OpenLink, "https://portaal.norvak.nl/app/bestand/7", EntryChoice::OpenInWindow},
             {ContextEntry::OpenLink, "http://127.0.0.1:8080/x?y#z", EntryChoice::OpenInWindow},
             {ContextEntry::OpenLink, "HTTPS://elders.example/", EntryChoice::OpenInWindow},
             // What the engine cannot show and hands to no program.
             {ContextEntry::OpenLink, "mailto:hr@norvak.nl", EntryChoice::Drop},
             {ContextEntry::OpenLink, "tel:+31201234567", EntryChoice::Drop},
             {ContextEntry::OpenLink, "norvak-unknown:x", EntryChoice::Drop},
             // It would run in the top page instead of the frame it came from.
             {ContextEntry::OpenLink, "javascript:alert(document.cookie)", EntryChoice::Drop},
             {ContextEntry::OpenLink, "file:///etc/passwd", EntryChoice::Drop},
             {ContextEntry::OpenLink, "data:text/html,<p>x</p>", EntryChoice::Drop},
             {ContextEntry::OpenLink, "", EntryChoice::Drop},
             {ContextEntry::OpenLink, "not a url", EntryChoice::Drop},
             {ContextEntry::OpenInNewWindow, "https://portaal.norvak.nl/app/", EntryChoice::Drop},
             {ContextEntry::Download, "https://portaal.norvak.nl/app/", EntryChoice::Drop},
             {ContextEntry::Inspect, "", EntryChoice::Drop},
             {ContextEntry::InPage, "", EntryChoice::Keep},
             {ContextEntry::InPage, "javascript:void 0", EntryChoice::Keep},
             {ContextEntry::InPage, "", EntryChoice::Keep, ShownDocument::Pdf},
             {ContextEntry::Reload, "", EntryChoice::Keep},
             // The engine's own would empty its PDF viewer.
             {ContextEntry::Reload, "", EntryChoice::ReloadWindow, ShownDocument::Pdf},
             {ContextEntry::OpenLink, "https://portaal.norvak.nl/", EntryChoice::OpenInWindow, ShownDocument::Pdf},
         }) {
        EXPECT_EQ(choose_entry(c.entry, {c.link, c.document}), c.expected)
            << static_cast<int>(c.entry) << " " << c.link << " " << static_cast<int>(c.document);
    }
}

} // namespace
} // namespace norvak::shell
