/*
 * Turns the text of a channel message into an InvocationRequest and makes the script that shows an
 * error in the page's console. parse_invocation_message checks the size, then the JSON, then the
 * members one by one, moving what it accepts into the request. The small readers return a value or
 * an error, and the first error ends the parse, so a caller never gets a half-filled request.
 */
#include "invocation_message.hpp"

#include "invocation_limits.hpp"
#include "page_json.hpp"
#include "page_scripts.hpp"

#include <limits>

namespace norvak::bridge {
namespace {

using Json = nlohmann::json;

// Gives errors about the message's shape one common prefix; errors of size and of JSON syntax do
// not pass through here and keep their own text.
std::unexpected<Error> refuse(const std::string& text)
{
    return fail("invocation", "invalid invocation message: " + text);
}

// A member that may be absent; null counts as absent.
const Json* optional_member(const Json& object, std::string_view name)
{
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Only absence is an error here. A null member is returned as found, so string_member refuses a
// null cmd for its type and not as a missing field.
Result<const Json*> required_member(const Json& object, std::string_view name)
{
    auto it = object.find(name);
    if (it == object.end()) return refuse("missing field `" + std::string(name) + "`");
    return &*it;
}

Result<std::string> string_member(const Json& object, std::string_view name)
{
    auto member = required_member(object, name);
    if (!member) return std::unexpected(member.error());
    if (!(*member)->is_string()) return refuse("`" + std::string(name) + "` must be a string");
    return (*member)->get<std::string>();
}

Result<CallbackId> id_member(const Json& object, std::string_view name)
{
    auto member = required_member(object, name);
    if (!member) return std::unexpected(member.error());
    const Json& value = **member;
    // A negative number or one with a decimal point, such as -1 or 7.0, is not stored as unsigned
    // and fails the first test; 4294967295 passes the second and 4294967296 does not, so the cast
    // below loses nothing.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > std::numeric_limits<CallbackId>::max())
        return refuse("`" + std::string(name) + "` must be an unsigned 32-bit number");
    return static_cast<CallbackId>(value.get<std::uint64_t>());
}

Result<void> read_options(const Json& message, InvocationRequest& request)
{
    const Json* options = optional_member(message, "options");
    if (!options) return {};
    if (!options->is_object()) return refuse("`options` must be an object");

    if (const Json* headers = optional_member(*options, "headers")) {
        if (!headers->is_object()) return refuse("`options.headers` must be an object");
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string()) return refuse("`options.headers` values must be strings");
            request.headers.append(name, value.get<std::string>());
        }
    }
    if (const Json* blocked = optional_member(*options, "customProtocolIpcBlocked")) {
        if (!blocked->is_boolean()) return refuse("`options.customProtocolIpcBlocked` must be a boolean");
        request.scheme_transport_blocked = blocked->get<bool>();
    }
    return {};
}

} // namespace

Result<InvocationRequest> parse_invocation_message(std::string_view text, Url frame_url)
{
    // Tested before parsing, so an oversized text builds no values; a text of exactly the limit
    // passes.
    if (text.size() > kMaxChannelMessageBytes) return fail("invocation", message_too_large_text());
    auto message = parse_page_json(text);
    if (!message) return std::unexpected(message.error());
    if (!message->is_object()) return refuse("expected an object");

    InvocationRequest request;
    request.origin_url = std::move(frame_url);

    auto command = string_member(*message, "cmd");
    if (!command) return std::unexpected(command.error());
    request.command = std::move(*command);

    auto success_id = id_member(*message, "callback");
    if (!success_id) return std::unexpected(success_id.error());
    request.success_id = *success_id;
    auto failure_id = id_member(*message, "error");
    if (!failure_id) return std::unexpected(failure_id.error());
    request.failure_id = *failure_id;

    // A null payload is accepted, since only absence is refused. The value is moved out, which
    // spares copying a large one; nothing below reads this member again.
    auto payload = message->find("payload");
    if (payload == message->end()) return refuse("missing field `payload`");
    request.body = std::move(*payload);

    if (auto options = read_options(*message, request); !options) return std::unexpected(options.error());

    // Only the presence and type of the key are checked here, not its value.
    auto key = string_member(*message, "__SHELL_INVOKE_KEY__");
    if (!key) return std::unexpected(key.error());
    request.key = std::move(*key);

    if (const Json* mark = optional_member(*message, kPageMarkName)) {
        if (!mark->is_string()) return refuse("`" + std::string(kPageMarkName) + "` must be a string");
        request.page_mark = mark->get<std::string>();
    }
    return request;
}

std::string console_error_script(std::string_view text)
{
    return "console.error(" + json_string_literal(text) + ")";
}

} // namespace norvak::bridge
