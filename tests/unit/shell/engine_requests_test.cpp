/*
 * Checks the decisions the shell makes for its web engine: which page requests and permissions it
 * grants, which load failures leave the page in place, what is logged when the web process ends,
 * and which URL schemes may be registered. Each is a function from plain values to an answer, so
 * the tests need no running engine and can go in any order.
 */
#include "shell/engine_requests.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace norvak::shell {
namespace {

TEST(EngineRequests, NavigationsGoAheadDownloadsPrintsAndUnshowableResponsesDoNot)
{
    using enum PageRequest;
    struct Case {
        PageRequest request;
        RequestAnswer answer;
    };
    for (const Case& c : std::initializer_list<Case>{
             {Navigate, RequestAnswer::Allow},
             {ShowResponse, RequestAnswer::Allow},
             {UnshowableResponse, RequestAnswer::Refuse},
             {Download, RequestAnswer::Refuse},
             {Print, RequestAnswer::Refuse},
         })
        EXPECT_EQ(answer_request(c.request), c.answer) << static_cast<int>(c.request);
}

TEST(EngineRequests, OnlyTheShellsOwnRefusalsKeepThePageOnScreen)
{
    EXPECT_TRUE(keeps_page(LoadFailure::CannotShow));
    EXPECT_TRUE(keeps_page(LoadFailure::RefusedResponse));
    EXPECT_FALSE(keeps_page(LoadFailure::Other));
}

TEST(EngineRequests, PermissionsByKindAndThePageOnScreen)
{
    const std::vector<std::string> origins = {"https://portaal.norvak.nl"};
    struct Case {
        PermissionKind kind;
        std::string_view page;
        PermissionAnswer answer;
    };
    // Only media capture depends on the page: its full URL, path included, has to match an entry
    // of the origin list, and an empty URL matches none. A clipboard read goes to the user even
    // for a listed origin, so being on the list never skips the question.
    for (const Case& c : std::initializer_list<Case>{
             {PermissionKind::ClipboardRead, "https://portaal.norvak.nl/app/", PermissionAnswer::AskUser},
             {PermissionKind::ClipboardRead, "https://evil.example/", PermissionAnswer::AskUser},
             {PermissionKind::MediaCapture, "https://portaal.norvak.nl/app/", PermissionAnswer::Allow},
             {PermissionKind::MediaCapture, "https://evil.example/", PermissionAnswer::Deny},
             {PermissionKind::MediaCapture, "", PermissionAnswer::Deny},
             {PermissionKind::Other, "https://portaal.norvak.nl/app/", PermissionAnswer::EngineDefault},
         })
        EXPECT_EQ(answer_permission(c.kind, origins, c.page), c.answer) << static_cast<int>(c.kind) << " " << c.page;
}

TEST(EngineRequests, TheProcessEndLineSaysWhy)
{
    EXPECT_EQ(process_end_line(ProcessEnd::MemoryLimit),
              "norvak: the web content process ended: it exceeded its memory limit\n");
    EXPECT_EQ(process_end_line(ProcessEnd::EndedByShell),
              "norvak: the web content process ended: the shell ended it\n");
    EXPECT_EQ(process_end_line(ProcessEnd::Crashed),
              "norvak: the web content process ended: it crashed or was killed\n");
}

TEST(EngineRequests, SchemeRegistrationsNeedSyntaxNoEngineSchemeAndNoRepeat)
{
    struct Case {
        std::vector<std::string> schemes;
        // The scheme the error names, when one is refused.
        std::optional<std::string> refused;
    };
    // The refusals cover syntax (empty, a leading digit, a space, an underscore), the engine's own
    // schemes in whatever letter case, and repeats. The error names the scheme as it was written,
    // "HTTPS" and not "https", and a valid scheme ahead of it, like "ok", does not hide it. An
    // empty list passes.
    for (const Case& c : std::initializer_list<Case>{
             {{"shell", "ipc"}, std::nullopt},
             {{"a+b-c.d", "x1"}, std::nullopt},
             {{}, std::nullopt},
             {{""}, ""},
             {{"1abc"}, "1abc"},
             {{"a b"}, "a b"},
             {{"a_b"}, "a_b"},
             {{"ok", "HTTPS"}, "HTTPS"},
             {{"javascript"}, "javascript"},
             {{"Blob"}, "Blob"},
             {{"shell", "ipc", "shell"}, "shell"},
         }) {
        std::vector<SchemeRegistration> registrations;
        for (const std::string& scheme : c.schemes)
            registrations.push_back({scheme, {}});
        const Result<void> checked = check_scheme_registrations(registrations);
        // Tests the optional and not its text: the row {""} expects a refusal whose named scheme
        // is itself empty, which differs from no refusal at all.
        if (!c.refused) {
            EXPECT_TRUE(checked) << c.schemes.size();
            continue;
        }
        // ASSERT rather than EXPECT, because there is an error to read below only when the check
        // failed.
        ASSERT_FALSE(checked) << *c.refused;
        EXPECT_EQ(checked.error().message, "Failed to register URL scheme: " + *c.refused +
                                               ", could be due to invalid URL scheme or the scheme is already "
                                               "registered.");
    }
}

} // namespace
} // namespace norvak::shell
