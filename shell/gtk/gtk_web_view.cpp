#include "gtk_web_view.hpp"

#include "context_menu.hpp"
#include "engine_memory.hpp"
#include "page_texts.hpp"
#include "scheme_bridge.hpp"
#include "shell/media_capture.hpp"
#include "side_buttons.hpp"
#include "web_process.hpp"

#include <glib/gstdio.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace norvak::shell::gtk {

struct GtkNativeWebView::SchemeEntry {
    const GtkNativeWebView& view;
    SchemeHandler handler;
};

namespace {

// The script world of the shell's own scripts, and the message handler's name.
constexpr const char* kShellWorld = "norvak-shell";
constexpr const char* kMessageHandler = "ipc";

// RFC 3986 scheme syntax: a letter, then letters, digits, "+", "-" or ".".
bool is_valid_scheme(std::string_view scheme)
{
    if (scheme.empty() || !g_ascii_isalpha(scheme.front())) return false;
    return std::ranges::all_of(scheme, [](char c) { return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// Schemes the engine keeps for itself; registering them is refused.
bool is_builtin_scheme(std::string_view scheme)
{
    for (std::string_view builtin : {"http", "https", "file", "data", "about", "blob", "javascript", "ws", "wss"})
        if (g_ascii_strcasecmp(std::string(scheme).c_str(), std::string(builtin).c_str()) == 0) return true;
    return false;
}

// The failures that come from the shell's own refusal of a response (102)
// and from links the engine cannot open, mailto:, tel: and unknown schemes
// alike (101): the page stays on screen instead of the engine's error page.
bool keeps_page(const GError* error)
{
    return error && error->domain == WEBKIT_POLICY_ERROR &&
           (error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI ||
            error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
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
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    for (auto& registration : options_.schemes) {
        const std::string& scheme = registration.scheme;
        const bool taken = std::ranges::any_of(options_.schemes, [&](const SchemeRegistration& other) {
            return &other < &registration && other.scheme == scheme;
        });
        if (!is_valid_scheme(scheme) || is_builtin_scheme(scheme) || taken)
            return fail("webview", "Failed to register URL scheme: " + scheme +
                                       ", could be due to invalid URL scheme or the scheme is already registered.");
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
    for (const std::string& source : options_.isolated_scripts)
        add(source, kShellWorld);
    // With a reply, the relay learns when a message has been taken, and so
    // how many of its bytes are still on their way.
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kMessageHandler, kShellWorld);
    for (const std::string& source : options_.user_scripts)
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
    g_signal_connect(content_, "script-message-with-reply-received::ipc", G_CALLBACK(on_script_message), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(view_, "print", G_CALLBACK(on_print), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);
    take_side_buttons(view_);
    trim_context_menu(view_);
    watch_web_process(view_);
    leave_ = std::make_unique<PageLeaveReporter>(view_, options_.on_leave_notice);
    bound_page_texts(view_);
    // Without the receiver every drag goes to the engine unchanged.
    if (options_.drag_drop_enabled)
        drags_ = std::make_unique<FileDragReceiver>(view_, [this](const WebViewNotice& notice) { notify(notice); });
}

void GtkNativeWebView::load_start_page()
{
    webkit_web_view_load_uri(view_, options_.start_url.c_str());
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
    return web_process_answers(view_);
}

void GtkNativeWebView::notify(const WebViewNotice& notice)
{
    if (on_notice_) on_notice_(notice);
}

void GtkNativeWebView::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<GtkNativeWebView*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) self->page_committed();
    if (event == WEBKIT_LOAD_FINISHED) {
        const char* uri = webkit_web_view_get_uri(view);
        self->notify(webview_notice::PageLoadFinished{uri ? uri : ""});
    }
}

gboolean GtkNativeWebView::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply*,
                                             gpointer data)
{
    auto* self = static_cast<GtkNativeWebView*>(data);
    // Returning lets the engine answer the relay at once: the message has
    // been taken, whatever becomes of it.
    if (!jsc_value_is_object(message) || !self->options_.on_message) return TRUE;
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
    // page posted, both within their bounds; or { refused } with the reason
    // it kept a message back.
    PageMessage received;
    received.page = self->page_;
    if (auto refused = text_of("refused")) {
        received.refusal = *refused == kRefusedInFlight ? MessageRefusal::TooManyInFlight : MessageRefusal::TooLarge;
    } else {
        received.body = text_of("body");
        received.frame_url = text_of("frame");
    }
    self->options_.on_message(std::move(received));
    return TRUE;
}

gboolean GtkNativeWebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // Using a response the engine cannot show renders its bytes as text
        // over the page, and the default saves it as a download: refusing it
        // keeps the page and saves nothing. What it can show is used, an
        // attachment too, which the default would save instead.
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    // Every navigation is allowed; new windows are refused in "create".
    webkit_policy_decision_use(decision);
    return TRUE;
}

GtkWidget* GtkNativeWebView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    // No view for it: a new-window link does nothing and window.open returns null.
    return nullptr;
}

gboolean GtkNativeWebView::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer)
{
    // Returning FALSE lets the engine show its error page.
    return keeps_page(error);
}

gboolean GtkNativeWebView::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data)
{
    auto* self = static_cast<GtkNativeWebView*>(data);
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE; // the engine's default refusal
    // The request names no origin; it comes from the page on screen, and a
    // cross-origin frame in it may ask only when the page lets it.
    if (allows_media_capture(self->options_.media_capture_origins, self->committed_url_))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

void GtkNativeWebView::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer)
{
    // Nothing is reloaded and nothing else happens; one line says why the
    // page went blank, which is how a sandbox that cannot start shows too.
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it exceeded its memory limit"
                      : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "the shell ended it"
                                                                         : "it crashed or was killed";
    std::fprintf(stderr, "norvak: the web content process ended: %s\n", why);
}

gboolean GtkNativeWebView::on_print(WebKitWebView*, WebKitPrintOperation*, gpointer)
{
    // Pages never open the print dialog; printing is a bridge command.
    return TRUE;
}

void GtkNativeWebView::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    webkit_download_cancel(download);
}

} // namespace norvak::shell::gtk
