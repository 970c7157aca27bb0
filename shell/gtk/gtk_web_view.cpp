#include "gtk_web_view.hpp"

#include "context_menu.hpp"
#include "engine_memory.hpp"
#include "main_thread.hpp"
#include "page_texts.hpp"
#include "scheme_bridge.hpp"
#include "script_dialog_window.hpp"
#include "shell/engine_requests.hpp"
#include "shell_world.hpp"

#include <glib/gstdio.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

namespace norvak::shell::gtk {

struct GtkNativeWebView::SchemeEntry {
    const GtkNativeWebView& view;
    SchemeHandler handler;
};

namespace {

// The shell's own refusal of a response (102) and links the engine cannot
// open, mailto:, tel: and unknown schemes alike (101).
LoadFailure load_failure(const GError* error)
{
    if (!error || error->domain != WEBKIT_POLICY_ERROR) return LoadFailure::Other;
    if (error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) return LoadFailure::CannotShow;
    if (error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) return LoadFailure::RefusedResponse;
    return LoadFailure::Other;
}

PermissionKind permission_kind(WebKitPermissionRequest* request)
{
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return PermissionKind::ClipboardRead;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return PermissionKind::MediaCapture;
    return PermissionKind::Other;
}

ProcessEnd process_end(WebKitWebProcessTerminationReason reason)
{
    switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return ProcessEnd::MemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return ProcessEnd::EndedByShell;
    case WEBKIT_WEB_PROCESS_CRASHED:
        return ProcessEnd::Crashed;
    }
    return ProcessEnd::Crashed;
}

// Answers a decision the engine waits for.
gboolean decide(WebKitPolicyDecision* decision, RequestAnswer answer)
{
    if (answer == RequestAnswer::Allow)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

// The engine's sandbox cannot start a web process when the data folder is
// missing, and the UI process then stops with a fatal error; a folder that
// cannot be made or written is left out for the run instead. A full
// filesystem keeps the folder: what it holds, a login among it, is still
// read, and only what the run adds may be lost.
bool data_folder_usable(const std::string& folder)
{
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || g_access(folder.c_str(), W_OK) != 0) {
        const int reason = errno;
        std::fprintf(stderr,
                     "norvak: the website data folder %s cannot be written (%s); this run keeps no website data\n",
                     folder.c_str(), g_strerror(reason));
        return false;
    }
    // A filesystem without inode counts reports none free.
    struct statvfs room {};
    if (statvfs(folder.c_str(), &room) == 0 && (room.f_bavail == 0 || (room.f_files > 0 && room.f_favail == 0)))
        std::fprintf(stderr,
                     "norvak: the website data folder %s is on a full filesystem; what this run adds to it may be "
                     "lost\n",
                     folder.c_str());
    return true;
}

} // namespace

GtkNativeWebView::GtkNativeWebView(WebViewOptions options, std::function<void(const WebViewNotice&)> on_notice)
    : options_(std::move(options)), on_notice_(std::move(on_notice))
{
}

Result<std::unique_ptr<GtkNativeWebView>> GtkNativeWebView::create(const WebEngineSetup& setup, WebViewOptions options,
                                                                   std::function<void(const WebViewNotice&)> on_notice)
{
    std::unique_ptr<GtkNativeWebView> view(new GtkNativeWebView(std::move(options), std::move(on_notice)));
    if (auto ready = view->set_up(setup); !ready) return std::unexpected(ready.error());
    return view;
}

Result<void> GtkNativeWebView::set_up(const WebEngineSetup& setup)
{
    make_context(setup);
    if (auto registered = register_schemes(); !registered) return registered;
    add_scripts();
    make_view();
    connect_signals();
    return {};
}

// The context over the persistent website data store, or one in memory, with
// the engine's sandbox for the web process.
void GtkNativeWebView::make_context(const WebEngineSetup& setup)
{
    const bool ephemeral = options_.incognito || !setup.data_directory || !data_folder_usable(*setup.data_directory);
    WebKitWebsiteDataManager* data =
        ephemeral ? webkit_website_data_manager_new_ephemeral()
                  : webkit_website_data_manager_new("base-data-directory", setup.data_directory->c_str(),
                                                    "base-cache-directory", setup.cache_directory.c_str(), nullptr);
    if (!ephemeral) {
        // Without this the engine keeps cookies in memory only, and a login
        // would not survive a restart.
        std::string cookies = *setup.data_directory + "/cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                                     cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    context_ = new_portal_web_context(data);
    g_object_unref(data);

    // The engine's protection for untrusted content. Without bubblewrap its
    // web process cannot start; say why rather than leave a blank window.
    webkit_web_context_set_sandbox_enabled(context_, TRUE);
    if (char* bwrap = g_find_program_in_path("bwrap"))
        g_free(bwrap);
    else
        std::fputs("norvak: bubblewrap (bwrap) is missing, so the web process sandbox cannot start\n", stderr);
}

Result<void> GtkNativeWebView::register_schemes()
{
    if (auto checked = check_scheme_registrations(options_.attached.schemes); !checked) return checked;
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    for (auto& registration : options_.attached.schemes) {
        const std::string& scheme = registration.scheme;
        auto& entry =
            schemes_.emplace_back(std::make_unique<SchemeEntry>(SchemeEntry{*this, std::move(registration.handler)}));
        webkit_web_context_register_uri_scheme(
            context_, scheme.c_str(),
            [](WebKitURISchemeRequest* request, gpointer data) {
                const auto& found = *static_cast<SchemeEntry*>(data);
                dispatch_scheme_request(request, found.handler, found.view.page_);
            },
            entry.get(), nullptr);
        // Secure, so an https page may fetch it without a mixed-content
        // block; CORS-enabled, so it may send headers and read the answer's.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    }
    return {};
}

// The page scripts, and the message handler with its relay.
void GtkNativeWebView::add_scripts()
{
    content_ = webkit_user_content_manager_new();
    // In the page's own world when `world` is null.
    auto add = [this](const std::string& source, const char* world) {
        constexpr auto kFrames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
        constexpr auto kStart = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
        WebKitUserScript* script =
            world ? webkit_user_script_new_for_world(source.c_str(), kFrames, kStart, world, nullptr, nullptr)
                  : webkit_user_script_new(source.c_str(), kFrames, kStart, nullptr, nullptr);
        webkit_user_content_manager_add_script(content_, script);
        webkit_user_script_unref(script);
    };
    // The message handler and its relay live in the shell's own script
    // world, which neither page scripts nor frames can reach.
    for (const std::string& source : options_.attached.isolated_scripts)
        add(source, kShellWorld);
    // With a reply, the relay learns when a message has been taken, and so
    // how many of its bytes are still on their way.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_, std::string(kMessageHandlerName).c_str(), kShellWorld);
    for (const std::string& source : options_.attached.user_scripts)
        add(source, nullptr);
}

// The view with the shell's fixed engine settings.
void GtkNativeWebView::make_view()
{
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "enable-tabs-to-links", TRUE, "media-playback-requires-user-gesture", FALSE,
        "enable-back-forward-navigation-gestures", FALSE, "enable-javascript", TRUE, "enable-javascript-markup",
        !options_.javascript_disabled, "enable-webrtc", TRUE, "enable-media-stream", TRUE,
        "javascript-can-open-windows-automatically", FALSE, nullptr);
    if (options_.user_agent) webkit_settings_set_user_agent(settings, options_.user_agent->c_str());
    if (options_.hardware_acceleration == HardwareAcceleration::Never)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // The default policy lets only muted media start by itself.
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                         content_, "website-policies", policies, "settings", settings, nullptr));
    g_object_ref_sink(view_);
    g_object_unref(policies);
    g_object_unref(settings);
}

GtkNativeWebView::~GtkNativeWebView()
{
    drags_.reset();
    leave_.reset();
    paste_.reset();
    side_buttons_.reset();
    keys_.reset();
    if (view_) {
        g_signal_handlers_disconnect_by_data(view_, this);
        g_object_unref(view_);
    }
    if (content_) {
        g_signal_handlers_disconnect_by_data(content_, this);
        g_object_unref(content_);
    }
    if (context_) {
        g_signal_handlers_disconnect_by_data(context_, this);
        g_object_unref(context_);
    }
}

void GtkNativeWebView::connect_signals()
{
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    const std::string message_signal = "script-message-with-reply-received::" + std::string(kMessageHandlerName);
    g_signal_connect(content_, message_signal.c_str(), G_CALLBACK(on_script_message), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(view_, "print", G_CALLBACK(on_print), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);
    side_buttons_ = std::make_unique<SideButtons>(view_);
    shape_context_menu(view_);
    leave_ = std::make_unique<PageLeaveReporter>(view_, options_.on_leave_notice);
    paste_ = std::make_unique<PasteButton>(view_);
    bound_page_texts(view_);
    // Without the receiver every drag goes to the engine unchanged.
    if (options_.drag_drop_enabled)
        drags_ = std::make_unique<FileDragReceiver>(view_, [this](const WebViewNotice& notice) { notify(notice); });
}

void GtkNativeWebView::load_start_page()
{
    webkit_web_view_load_uri(view_, options_.start_url.c_str());
}

void GtkNativeWebView::route_keys(Platform& platform, GtkWindow* window, GtkMenuShell* menu_bar,
                                  std::vector<std::string> page_actions)
{
    keys_ = std::make_unique<PageFirstKeyRouting>(
        platform, window, view_, [this] { return page_can_answer(); }, menu_bar, std::move(page_actions));
}

void GtkNativeWebView::evaluate_script(const std::string& script)
{
    if (page_ == 0) {
        pending_scripts_.push_back(script);
        return;
    }
    run_script(script);
}

void GtkNativeWebView::run_script(const std::string& script)
{
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void GtkNativeWebView::page_committed()
{
    const char* uri = webkit_web_view_get_uri(view_);
    committed_url_ = uri ? uri : "";
    ++page_;
    notify(webview_notice::PageLoadStarted{committed_url_, page_});
    for (const std::string& script : std::exchange(pending_scripts_, {}))
        run_script(script);
}

std::string GtkNativeWebView::current_url() const
{
    const char* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
}

void GtkNativeWebView::ask_to_leave()
{
    leave_->ask();
}

bool GtkNativeWebView::page_can_answer() const
{
    return !process_ended_ && webkit_web_view_get_is_web_process_responsive(view_);
}

void GtkNativeWebView::notify(const WebViewNotice& notice)
{
    if (on_notice_) on_notice_(notice);
}

void GtkNativeWebView::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<GtkNativeWebView*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        self->process_ended_ = false;
        // A read the page on screen asked for is not for the next one.
        self->paste_->page_changed();
    }
    if (event == WEBKIT_LOAD_COMMITTED) self->page_committed();
    if (event == WEBKIT_LOAD_FINISHED) {
        const char* uri = webkit_web_view_get_uri(view);
        self->notify(webview_notice::PageLoadFinished{uri ? uri : ""});
    }
}

gboolean GtkNativeWebView::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                             WebKitScriptMessageReply* reply, gpointer data)
{
    auto* self = static_cast<GtkNativeWebView*>(data);
    // Without a reference kept, the engine answers the relay at once.
    if (!jsc_value_is_object(message) || !self->options_.attached.on_message) return TRUE;
    auto property = [message](const char* name) {
        return std::unique_ptr<JSCValue, void (*)(gpointer)>(jsc_value_object_get_property(message, name),
                                                             g_object_unref);
    };
    auto text_of = [&](const char* name) -> std::optional<std::string> {
        auto value = property(name);
        if (!jsc_value_is_string(value.get())) return std::nullopt;
        char* utf8 = jsc_value_to_string(value.get());
        std::string text = utf8;
        g_free(utf8);
        return text;
    };
    // The relay sends { frame, body }: the frame's own URL and the text the
    // page posted, both within their bounds. What it refuses never comes.
    // The last reference to the reply answers the relay with undefined,
    // once the shell is done with the message; on the main thread, where
    // the engine's objects live.
    std::shared_ptr<const void> receipt(webkit_script_message_reply_ref(reply), [](WebKitScriptMessageReply* held) {
        post_to_main_context([held] { webkit_script_message_reply_unref(held); });
    });
    self->options_.attached.on_message(PageMessage{text_of("body"), text_of("frame"), self->page_, std::move(receipt)});
    return TRUE;
}

gboolean GtkNativeWebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return decide(decision, answer_request(PageRequest::Navigate));
    const bool showable =
        webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)) != FALSE;
    return decide(decision, answer_request(showable ? PageRequest::ShowResponse : PageRequest::UnshowableResponse));
}

GtkWidget* GtkNativeWebView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    // The shell keeps one view per window and makes no other: a new-window
    // link does nothing and window.open returns null.
    return nullptr;
}

gboolean GtkNativeWebView::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer)
{
    // Returning FALSE lets the engine show its error page.
    return keeps_page(load_failure(error));
}

gboolean GtkNativeWebView::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data)
{
    auto* self = static_cast<GtkNativeWebView*>(data);
    switch (answer_permission(permission_kind(request), self->options_.attached.media_capture_origins,
                              self->committed_url_)) {
    case PermissionAnswer::AskUser:
        self->paste_->ask(WEBKIT_CLIPBOARD_PERMISSION_REQUEST(request));
        return TRUE;
    case PermissionAnswer::Allow:
        webkit_permission_request_allow(request);
        return TRUE;
    case PermissionAnswer::Deny:
        webkit_permission_request_deny(request);
        return TRUE;
    case PermissionAnswer::EngineDefault:
        return FALSE;
    }
    return FALSE;
}

void GtkNativeWebView::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                                 gpointer data)
{
    auto* self = static_cast<GtkNativeWebView*>(data);
    self->process_ended_ = true;
    self->paste_->page_changed();
    std::fputs(process_end_line(process_end(reason)).c_str(), stderr);
    self->leave_->process_ended();
}

gboolean GtkNativeWebView::on_print(WebKitWebView*, WebKitPrintOperation*, gpointer)
{
    // Handled, so the engine opens no print dialog.
    return answer_request(PageRequest::Print) == RequestAnswer::Refuse;
}

// Every dialog a page's script asks for comes here, once, and is the shell's.
gboolean GtkNativeWebView::on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self)
{
    const ScriptDialogKind kind = script_dialog_kind(dialog);
    // Reported first: the window that asked comes forward, and the dialog
    // then over it.
    if (kind == ScriptDialogKind::BeforeUnload) static_cast<GtkNativeWebView*>(self)->leave_->dialog_shown();
    show_script_dialog_window(view, dialog, shell_dialog_form(kind));
    return TRUE;
}

void GtkNativeWebView::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    if (answer_request(PageRequest::Download) == RequestAnswer::Refuse) webkit_download_cancel(download);
}

} // namespace norvak::shell::gtk
