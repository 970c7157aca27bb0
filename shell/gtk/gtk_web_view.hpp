#pragma once

#include "shell/gtk/file_drags.hpp"
#include "shell/gtk/key_routing.hpp"
#include "shell/gtk/page_leave.hpp"
#include "shell/gtk/paste_button.hpp"
#include "shell/gtk/side_buttons.hpp"
#include "shell/platform.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvak::shell::gtk {

struct WebEngineSetup {
    // Folders of the persistent website data store; without a data folder
    // the store is kept in memory.
    std::optional<std::string> data_directory;
    std::string cache_directory;
};

// A WebKitWebView with its own context, configured from its WebViewOptions, with the
// shell's answers to everything the engine asks its host.
class GtkNativeWebView final : public NativeWebView {
public:
    [[nodiscard]] static Result<std::unique_ptr<GtkNativeWebView>>
    create(const WebEngineSetup& setup, WebViewOptions options, std::function<void(const WebViewNotice&)> on_notice);
    ~GtkNativeWebView() override;

    // Before the first page has committed there is no page to run in; such
    // scripts wait and run in order when it commits.
    void evaluate_script(const std::string& script) override;
    [[nodiscard]] std::string current_url() const override;
    [[nodiscard]] PageId current_page() const override { return page_; }
    void ask_to_leave() override;
    [[nodiscard]] bool page_can_answer() const override;

    [[nodiscard]] GtkWidget* widget() const { return GTK_WIDGET(view_); }
    void load_start_page();
    // Once the view is in its window: the window's keys go to the page
    // first (see PageFirstKeyRouting), for as long as the view lives.
    void route_keys(Platform& platform, GtkWindow* window, GtkMenuShell* menu_bar,
                    std::vector<std::string> page_actions);

private:
    struct SchemeEntry;

    GtkNativeWebView(WebViewOptions options, std::function<void(const WebViewNotice&)> on_notice);
    // The steps of creation, in this order.
    [[nodiscard]] Result<void> set_up(const WebEngineSetup& setup);
    void make_context(const WebEngineSetup& setup);
    [[nodiscard]] Result<void> register_schemes();
    void add_scripts();
    void make_view();
    void connect_signals();
    void notify(const WebViewNotice& notice);
    void run_script(const std::string& script);
    void page_committed();

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
    static gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static void on_download_started(WebKitWebContext*, WebKitDownload*, gpointer self);

    WebViewOptions options_;
    std::function<void(const WebViewNotice&)> on_notice_;
    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::vector<std::unique_ptr<SchemeEntry>> schemes_;
    std::unique_ptr<FileDragReceiver> drags_;
    std::unique_ptr<PageLeaveReporter> leave_;
    std::unique_ptr<PasteButton> paste_;
    std::unique_ptr<SideButtons> side_buttons_;
    std::unique_ptr<PageFirstKeyRouting> keys_;
    // The URL of the page on screen: the engine's own URL turns to a pending
    // navigation's target before that page commits.
    std::string committed_url_;
    PageId page_ = 0;
    // The page's web process ended since the last load started (which starts
    // another).
    bool process_ended_ = false;
    std::vector<std::string> pending_scripts_;
};

} // namespace norvak::shell::gtk
