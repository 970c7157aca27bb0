#include "invocation_message.hpp"

#include "page_json.hpp"
#include "page_scripts.hpp"

#include <limits>

namespace norvak::bridge {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kSuccessIdField = "callback";
constexpr std::string_view kFailureIdField = "error";
constexpr std::string_view kKeyField = "__SHELL_INVOKE_KEY__";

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

Result<MessageAddress> read_address(const Json& message)
{
    MessageAddress address;
    auto success_id = id_member(message, kSuccessIdField);
    if (!success_id) return std::unexpected(success_id.error());
    address.success_id = *success_id;
    auto failure_id = id_member(message, kFailureIdField);
    if (!failure_id) return std::unexpected(failure_id.error());
    address.failure_id = *failure_id;
    auto key = string_member(message, kKeyField);
    if (!key) return std::unexpected(key.error());
    address.key = std::move(*key);
    if (const Json* mark = optional_member(message, kPageMarkName)) {
        if (!mark->is_string()) return refuse("`" + std::string(kPageMarkName) + "` must be a string");
        address.page_mark = mark->get<std::string>();
    }
    return address;
}

// Collects the scalar members of the top-level object that make an
// address, as far as the text can be read; nested values are passed over
// without being built, so their depth costs nothing.
class AddressMembers final : public Json::json_sax_t {
public:
    [[nodiscard]] std::optional<MessageAddress> address() const
    {
        auto address = read_address(members_);
        return address ? std::optional(std::move(*address)) : std::nullopt;
    }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t& value) override { return scalar(value); }
    bool binary(binary_t&) override { return true; }
    bool key(string_t& name) override
    {
        if (depth_ == 1) name_ = name;
        return true;
    }
    bool start_object(std::size_t) override { return enter(); }
    bool start_array(std::size_t) override { return depth_ > 0 && enter(); }
    bool end_object() override { return leave(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    [[nodiscard]] bool wanted() const
    {
        return depth_ == 1 &&
               (name_ == kSuccessIdField || name_ == kFailureIdField || name_ == kKeyField || name_ == kPageMarkName);
    }
    bool scalar(Json value)
    {
        if (depth_ == 0) return false;
        if (wanted()) members_[name_] = std::move(value);
        return true;
    }
    bool enter()
    {
        // A member given twice counts as its last value, as the parser
        // keeps it; a compound one is no address.
        if (wanted()) members_.erase(name_);
        ++depth_;
        return true;
    }
    bool leave()
    {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    std::string name_;
    Json members_ = Json::object();
};

std::optional<MessageAddress> address_of(std::string_view text)
{
    AddressMembers members;
    Json::sax_parse(text, &members);
    return members.address();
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

// The members after the address.
Result<void> read_invocation(Json& message, InvocationRequest& request)
{
    auto command = string_member(message, "cmd");
    if (!command) return std::unexpected(command.error());
    request.command = std::move(*command);

    auto payload = message.find("payload");
    if (payload == message.end()) return refuse("missing field `payload`");
    request.body = std::move(*payload);

    return read_options(message, request);
}

} // namespace

std::expected<InvocationRequest, MessageError> parse_invocation_message(std::string_view text, Url frame_url)
{
    auto message = parse_page_json(text);
    if (!message) return std::unexpected(MessageError{message.error().message, address_of(text)});
    if (!message->is_object()) return std::unexpected(MessageError{refuse("expected an object").error().message, {}});

    auto address = read_address(*message);
    if (!address) return std::unexpected(MessageError{address.error().message, {}});

    InvocationRequest request;
    request.origin_url = std::move(frame_url);
    if (auto read = read_invocation(*message, request); !read)
        return std::unexpected(MessageError{read.error().message, std::move(*address)});
    request.success_id = address->success_id;
    request.failure_id = address->failure_id;
    request.key = std::move(address->key);
    request.page_mark = std::move(address->page_mark);
    return request;
}

std::string console_error_script(std::string_view text)
{
    return "console.error(" + json_string_literal(text) + ")";
}

} // namespace norvak::bridge
