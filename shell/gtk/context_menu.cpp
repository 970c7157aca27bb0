/*
 * Edits WebKit's context menu just before it is shown. The signal handler gathers the link and the
 * document type into a target; shape() then walks the menu, translates each stock action, and
 * keeps, removes or replaces the entry as choose_entry answers, going down into kept submenus. A
 * replacement carries an action connected to the view, so choosing it later runs open_link or
 * reload.
 */
#include "context_menu.hpp"

#include "shell/context_menu_entries.hpp"

namespace norvak::shell::gtk {
namespace {

// The switch lists the actions with no default label, so a compiler that warns about unhandled
// enumerators points out one added by a newer WebKitGTK. Such an action counts as InPage and stays
// in the menu.
ContextEntry entry_of(WebKitContextMenuAction action)
{
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
        return ContextEntry::OpenLink;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
        return ContextEntry::OpenInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        return ContextEntry::Download;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
        return ContextEntry::Inspect;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
        return ContextEntry::Reload;
    // Separators report this action, so they are kept even when the entries around them go.
    case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    // Entries the engine has no name for are its own (the PDF viewer's
    // among them), and it carries them out.
    case WEBKIT_CONTEXT_MENU_ACTION_CUSTOM:
        return ContextEntry::InPage;
    }
    return ContextEntry::InPage;
}

// The link is the action's parameter, stored as the entry's target when the menu was shaped, so it
// needs nothing from the hit test by now.
void open_link(GSimpleAction*, GVariant* link, gpointer view)
{
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), g_variant_get_string(link, nullptr));
}

void reload(GSimpleAction*, GVariant*, gpointer view)
{
    webkit_web_view_reload(WEBKIT_WEB_VIEW(view));
}

// An entry labelled as the engine's own whose action is the view's.
WebKitContextMenuItem* view_entry(WebKitWebView* view, const char* label, GCallback activate, GVariant* target)
{
    // The parameter type must match the target, or the action would not activate: a string for a
    // link, none for reload.
    GSimpleAction* action = g_simple_action_new("norvak-entry", target ? g_variant_get_type(target) : nullptr);
    // The menu may outlive the view; the connection goes with the view.
    g_signal_connect_object(action, "activate", activate, view, GConnectFlags{});
    WebKitContextMenuItem* entry = webkit_context_menu_item_new_from_gaction(G_ACTION(action), label, target);
    // Gives up only this function's reference; the entry keeps the action alive.
    g_object_unref(action);
    return entry;
}

// Inserting first gives the new entry the old one's index and pushes the old one down by one;
// removal goes by pointer, so the shift does not matter. Replacing Reload in [Back, Reload] at 1
// gives [Back, new, Reload], then [Back, new].
void replace(WebKitContextMenu* menu, WebKitContextMenuItem* entry, WebKitContextMenuItem* replacement, gint position)
{
    webkit_context_menu_insert(menu, replacement, position);
    webkit_context_menu_remove(menu, entry);
}

void shape(WebKitWebView* view, WebKitContextMenu* menu, const ContextTarget& target, const char* link)
{
    GList* item = webkit_context_menu_get_items(menu);
    // Index among the entries that remain, so a drop does not advance it. With [Open Link, Open in
    // New Window, Reload] over an http link in a PDF, the first is replaced at 0, the second is
    // dropped, and Reload is replaced at 1.
    gint position = 0;
    // A replacement goes in before the entry being handled, behind the walk, so it is not visited
    // itself.
    while (item) {
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        // Removing an entry frees its list link, so the next one is taken first.
        item = item->next;
        switch (choose_entry(entry_of(webkit_context_menu_item_get_stock_action(entry)), target)) {
        case EntryChoice::Keep:
            // The submenu counts its own positions from 0. A dropped entry is not searched, since
            // its submenu goes with it.
            if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(entry))
                shape(view, submenu, target, link);
            ++position;
            break;
        case EntryChoice::Drop:
            webkit_context_menu_remove(menu, entry);
            break;
        case EntryChoice::OpenInWindow:
            // The link cannot be null here: choose_entry gives this answer only for an http or
            // https link with a host, and a null link reaches it as an empty one.
            replace(menu, entry, view_entry(view, "Open _Link", G_CALLBACK(open_link), g_variant_new_string(link)),
                    position++);
            break;
        case EntryChoice::ReloadWindow:
            replace(menu, entry, view_entry(view, "_Reload", G_CALLBACK(reload), nullptr), position++);
            break;
        }
    }
}

ShownDocument shown_document(WebKitWebView* view)
{
    // The resource, its response and the type may each be null, for instance before a response has
    // arrived; the document then counts as an ordinary page.
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const char* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    return type && g_ascii_strcasecmp(type, "application/pdf") == 0 ? ShownDocument::Pdf : ShownDocument::Page;
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer)
{
    // Null when the pointer is over no link, and a string_view must not be built from null. The
    // string belongs to the hit test result, so the target that views it is used only within this
    // call.
    const char* link = webkit_hit_test_result_get_link_uri(hit);
    shape(view, menu, ContextTarget{link ? link : "", shown_document(view)}, link);
    // FALSE shows what is left.
    return FALSE;
}

} // namespace

void shape_context_menu(WebKitWebView* view)
{
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

} // namespace norvak::shell::gtk
