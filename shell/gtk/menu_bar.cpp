/*
 * Turns the menu model into GTK actions, accelerators and a menu bar, joined only by detailed
 * action names such as "win.copy". Application actions and all accelerators are installed once on
 * the application; each page window then adds its own "win." actions, so one accelerator acts on
 * whichever window receives the key. A shell dialog gets a small action group of its own, and
 * since that is built from the accelerators already installed, the application menu has to come
 * first. The model is read while these are set up and not kept.
 */
#include "menu_bar.hpp"

#include "about_panel.hpp"
#include "menu_mapping.hpp"
#include "shell/key_routing.hpp"

#include <string>
#include <vector>

namespace norvak::shell::gtk {
namespace {

using enum MenuItemKind;

constexpr std::string_view kAppPrefix = "app.";
constexpr std::string_view kWindowPrefix = "win.";

// What the window actions act on.
struct WindowTarget {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    // A copy taken when the action runs, so it is the window's state at that moment.
    bool fullscreen = false;
};

void edit(const WindowTarget& target, const char* command)
{
    webkit_web_view_execute_editing_command(target.view, command);
}

void run_window_action(MenuItemKind kind, const WindowTarget& target)
{
    switch (kind) {
    case CloseWindow:
        // The same path as the close button: delete-event, then the close request.
        gtk_window_close(target.window);
        return;
    case Hide:
    case Minimize:
        // Hide shares Minimize's effect here: the window is iconified and stays open.
        gtk_window_iconify(target.window);
        return;
    case Zoom:
        if (gtk_window_is_maximized(target.window))
            gtk_window_unmaximize(target.window);
        else
            gtk_window_maximize(target.window);
        return;
    case FullScreen:
        if (target.fullscreen)
            gtk_window_unfullscreen(target.window);
        else
            gtk_window_fullscreen(target.window);
        return;
    case Undo:
        return edit(target, WEBKIT_EDITING_COMMAND_UNDO);
    case Redo:
        return edit(target, WEBKIT_EDITING_COMMAND_REDO);
    case Cut:
        return edit(target, WEBKIT_EDITING_COMMAND_CUT);
    case Copy:
        return edit(target, WEBKIT_EDITING_COMMAND_COPY);
    case Paste:
        return edit(target, WEBKIT_EDITING_COMMAND_PASTE);
    case SelectAll:
        return edit(target, WEBKIT_EDITING_COMMAND_SELECT_ALL);
    // Application actions, or no action on Linux.
    case About:
    case Services:
    case HideOthers:
    case Quit:
    case Separator:
        return;
    }
}

// Every item of the menu, submenu by submenu.
template <typename Visit>
void for_each_item(const ApplicationMenu& menu, Visit visit)
{
    for (const Submenu& submenu : menu.submenus)
        for (const MenuItem& item : submenu.entries)
            visit(item);
}

// Adds the item's action, which runs `run` when activated and keeps it.
void add_action(GActionMap* map, std::string_view name, const MenuItem& item, std::function<void()> run)
{
    using Run = std::function<void()>;
    // GTK wants a null-terminated name and a string_view need not be one, hence the temporary
    // string.
    GSimpleAction* action = g_simple_action_new(std::string(name).c_str(), nullptr);
    // Only the item decides: GTK never disables an action by itself, so Copy
    // stays available with nothing selected.
    g_simple_action_set_enabled(action, item.enabled);
    // The signal connection owns the copied callable and deletes it when the connection goes, at
    // the latest with the action.
    g_signal_connect_data(
        action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) { (*static_cast<Run*>(data))(); }),
        new Run(std::move(run)), [](gpointer data, GClosure*) { delete static_cast<Run*>(data); }, GConnectFlags{});
    g_action_map_add_action(map, G_ACTION(action));
    // The map holds its own reference, so removing the action from the map can free it together
    // with its callable.
    g_object_unref(action);
}

// The caller owns the returned model. Each inner menu is released once appended, because its
// parent then holds it.
GMenuModel* menu_bar_model(const ApplicationMenu& menu)
{
    GMenu* bar = g_menu_new();
    for (const Submenu* submenu : gtk_bar_submenus(menu)) {
        GMenu* items = g_menu_new();
        for (const std::vector<const MenuItem*>& run : gtk_sections(*submenu)) {
            GMenu* section = g_menu_new();
            for (const MenuItem* item : run)
                g_menu_append(section, gtk_mnemonic_label(item->marked_label).c_str(),
                              std::string(gtk_action_name(item->kind)).c_str());
            // With no label, GTK sets the section off by a separator line alone: Cut and Copy, a
            // separator, then Select All give two sections with one line between them.
            g_menu_append_section(items, nullptr, G_MENU_MODEL(section));
            g_object_unref(section);
        }
        g_menu_append_submenu(bar, gtk_mnemonic_label(submenu->marked_title).c_str(), G_MENU_MODEL(items));
        g_object_unref(items);
    }
    return G_MENU_MODEL(bar);
}

// The window commands a window of the shell's own answers, on itself. The
// editing commands are its focus widget's own key bindings.
constexpr MenuItemKind kShellWindowCommands[] = {CloseWindow, Minimize};

} // namespace

Result<void> install_application_menu(GtkApplication* app, const ApplicationMenu& menu, std::function<void()> on_quit)
{
    if (!app) return fail("menu", "there is no application object to install the menu on");
    if (!on_quit) return fail("menu", "Quit has nothing to end the run with");

    // Window actions are passed over here; WindowMenu adds them for each window.
    for_each_item(menu, [&](const MenuItem& item) {
        const std::string_view action = gtk_action_name(item.kind);
        if (!action.starts_with(kAppPrefix)) return;
        const std::string_view name = action.substr(kAppPrefix.size());
        // When a kind appears twice in the menu, the first item defines the action.
        if (g_action_map_lookup_action(G_ACTION_MAP(app), std::string(name).c_str())) return;
        if (item.kind == Quit) {
            add_action(G_ACTION_MAP(app), name, item, on_quit);
        } else if (item.kind == About) {
            // Copied into the action, which can run long after `menu` is gone. An item without
            // details shows a default AboutInfo.
            const AboutInfo about = item.about.value_or(AboutInfo{});
            add_action(G_ACTION_MAP(app), name, item, [app, about] { show_about_panel(app, about); });
        }
    });

    // This pass covers "win." actions too, although no window needs to have them yet: accelerators
    // are stored by action name.
    for_each_item(menu, [&](const MenuItem& item) {
        const std::vector<std::string> accelerators = gtk_accelerators(item);
        const std::string_view action = gtk_action_name(item.kind);
        if (action.empty() || accelerators.empty()) return;
        std::vector<const char*> texts;
        // The pointers refer to the strings in `accelerators`, which must stay unchanged until the
        // call below. Two accelerators make three entries, the last being the null that ends the
        // list.
        texts.reserve(accelerators.size() + 1);
        for (const std::string& accelerator : accelerators)
            texts.push_back(accelerator.c_str());
        texts.push_back(nullptr);
        gtk_application_set_accels_for_action(app, std::string(action).c_str(), texts.data());
    });
    return {};
}

WindowMenu::WindowMenu(GtkApplicationWindow* window, WebKitWebView* view, const ApplicationMenu& menu)
    : window_(window), view_(view)
{
    for_each_item(menu, [&](const MenuItem& item) {
        const std::string_view action = gtk_action_name(item.kind);
        if (!action.starts_with(kWindowPrefix)) return;
        std::string name(action.substr(kWindowPrefix.size()));
        // An action already on the window is left alone and not recorded, so the destructor
        // removes only what this menu added.
        if (g_action_map_lookup_action(G_ACTION_MAP(window_), name.c_str())) return;
        // Captures `this` to read `fullscreen_` on activation rather than now; the destructor must
        // therefore remove the action.
        add_action(G_ACTION_MAP(window_), name, item, [kind = item.kind, this] {
            run_window_action(kind, {GTK_WINDOW(window_), view_, fullscreen_});
        });
        actions_.push_back(std::move(name));
    });
    GMenuModel* model = menu_bar_model(menu);
    bar_ = gtk_menu_bar_new_from_model(model);
    g_object_unref(model);
    // GTK sets `bar_` to null when the widget is finalized, which the full-screen handler and the
    // destructor both check.
    g_object_add_weak_pointer(G_OBJECT(bar_), reinterpret_cast<gpointer*>(&bar_));
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
}

WindowMenu::~WindowMenu()
{
    // The window outlives this object, so the handler and the actions that point to it have to go
    // first.
    g_signal_handlers_disconnect_by_data(window_, this);
    for (const std::string& name : actions_)
        g_action_map_remove_action(G_ACTION_MAP(window_), name.c_str());
    // The bar may live on in the window; without this, GTK would later write null into freed
    // memory.
    if (bar_) g_object_remove_weak_pointer(G_OBJECT(bar_), reinterpret_cast<gpointer*>(&bar_));
}

gboolean WindowMenu::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    auto* self = static_cast<WindowMenu*>(data);
    // The event carries the whole new state, so the flag is right after any change. The bar is
    // touched only if the full-screen bit itself changed: maximizing leaves its visibility as it
    // was.
    self->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // Full screen is the page's alone; the bar comes back after it.
    if (self->bar_ && (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN))
        gtk_widget_set_visible(self->bar_, !self->fullscreen_);
    // FALSE lets the window's other handlers see the event.
    return FALSE;
}

std::vector<std::string> page_actions(const ApplicationMenu& menu)
{
    std::vector<std::string> actions;
    for_each_item(menu, [&](const MenuItem& item) {
        // A kind listed twice in the menu gives its name twice.
        if (acts_in_page(item.kind)) actions.emplace_back(gtk_action_name(item.kind));
    });
    return actions;
}

void give_application_shortcuts(GtkWindow* window, GtkApplication* app)
{
    if (!app) return;
    gtk_window_set_application(window, app);
    GSimpleActionGroup* commands = g_simple_action_group_new();
    for (const MenuItemKind kind : kShellWindowCommands) {
        const std::string action(gtk_action_name(kind));
        gchar** accelerators = gtk_application_get_accels_for_action(app, action.c_str());
        // Read before the array is freed. A command without an installed accelerator gets no
        // action on this window.
        const bool installed = accelerators && *accelerators;
        g_strfreev(accelerators);
        if (!installed) continue;
        MenuItem item;
        item.kind = kind;
        // The prefix is cut unchecked, so kShellWindowCommands may hold only kinds with a "win."
        // action. The null view is fine for closing and minimizing, which use the window alone; an
        // editing command would need a view.
        add_action(G_ACTION_MAP(commands), std::string_view(action).substr(kWindowPrefix.size()), item, [kind, window] {
            run_window_action(kind, {window, nullptr, false});
        });
    }
    // Under the name "win" the group answers the same detailed names as a page window's actions,
    // so the installed accelerators find it. The window keeps its own reference to the group.
    gtk_widget_insert_action_group(GTK_WIDGET(window), "win", G_ACTION_GROUP(commands));
    g_object_unref(commands);
}

} // namespace norvak::shell::gtk
