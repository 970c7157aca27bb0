/*
 * Sorts menu entries by plain rules, without touching a menu: the answer depends only on the
 * entry's kind and the target.
 */
#include "context_menu_entries.hpp"

#include "base/url.hpp"

namespace norvak::shell {
namespace {

bool opens_in_window(std::string_view link_url)
{
    // A link that fails to parse ends up dropped, so the result is tested before its scheme is
    // read.
    auto url = Url::parse(link_url);
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

} // namespace

EntryChoice choose_entry(ContextEntry entry, const ContextTarget& target)
{
    switch (entry) {
    case ContextEntry::OpenLink:
        return opens_in_window(target.link_url) ? EntryChoice::OpenInWindow : EntryChoice::Drop;
    case ContextEntry::Reload:
        return target.document == ShownDocument::Pdf ? EntryChoice::ReloadWindow : EntryChoice::Keep;
    case ContextEntry::OpenInNewWindow:
    case ContextEntry::Download:
    case ContextEntry::Inspect:
        return EntryChoice::Drop;
    case ContextEntry::InPage:
        return EntryChoice::Keep;
    }
    return EntryChoice::Drop;
}

} // namespace norvak::shell
