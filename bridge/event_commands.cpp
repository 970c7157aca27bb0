/*
 * Answers the page commands that add and drop event listeners and that emit events. handle() finds
 * the command in a table and runs its member function, which reads the request body through an
 * Arguments object, stops at the first argument that fails and turns that failure into the page's
 * answer. With good arguments, listen and unlisten change the registry, while emit and emit_to
 * hand the registry and evaluate_ to deliver_event. The set changes no member of its own after
 * construction, so concurrent calls meet only in the registry, which has its own lock.
 */
#include "event_commands.hpp"

#include "event_name.hpp"
#include "event_scripts.hpp"
#include "run_callback_script.hpp"

#include <array>
#include <limits>

namespace norvak::bridge {
namespace {

constexpr std::string_view kSetName = "event";
constexpr std::string_view kInvalidNameText =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// The arguments of one command, read key by key. Each failure is the text
// the page is answered with.
class Arguments {
public:
    // Nothing is copied: both members point into the caller's command name and request body, which
    // must outlive this object.
    Arguments(std::string_view command, const InvocationBody& body)
        : command_(command), object_(std::get_if<nlohmann::json>(&body))
    {
        // Raw bytes or a JSON value other than an object carry no keys.
        if (object_ && !object_->is_object()) object_ = nullptr;
    }

    // The key must be present, hold a string and pass the name check, in that order. An empty
    // string is a valid name, but an absent key is refused.
    [[nodiscard]] Result<std::string> event_name() const
    {
        auto value = required("event");
        if (!value) return std::unexpected(value.error());
        auto name = read<std::string>("event", **value);
        if (!name) return name;
        if (!is_valid_event_name(*name)) return invalid("event", std::string(kInvalidNameText));
        return name;
    }

    [[nodiscard]] Result<ListenerTarget> target() const
    {
        auto value = required("target");
        if (!value) return std::unexpected(value.error());
        auto target = parse_listener_target(**value);
        if (!target) return invalid("target", target.error().message);
        return target;
    }

    // Callback and listener ids: unsigned 32-bit integers, nothing converted.
    [[nodiscard]] Result<std::uint32_t> id(std::string_view key) const
    {
        auto value = required(key);
        if (!value) return std::unexpected(value.error());
        const nlohmann::json& number = **value;
        // Reading gives the reader's own text for what is no number at all.
        auto whole = read<std::int64_t>(key, number);
        // Text, booleans and null end here, since the read throws for them. A fraction such as 1.5
        // gets through, cut to 1, so the type is tested again below.
        if (!whole) return std::unexpected(whole.error());
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
        // Unsigned values are compared in 64 bits, because one above the signed range would have
        // come out wrong in `whole`. So 4294967295 fits and 4294967296 does not; -1 fails the sign
        // test, and 1.0 fails because it is stored as a float.
        const bool fits = number.is_number_unsigned()
                              ? number.get<std::uint64_t>() <= kMax
                              : number.is_number_integer() && *whole >= 0 && static_cast<std::uint64_t>(*whole) <= kMax;
        if (!fits) return invalid(key, "invalid value " + number.dump() + ", expected an unsigned 32-bit integer");
        return static_cast<std::uint32_t>(number.get<std::uint64_t>());
    }

    // An absent payload counts as null.
    [[nodiscard]] nlohmann::json payload() const
    {
        if (!object_) return nullptr;
        auto found = object_->find("payload");
        return found == object_->end() ? nlohmann::json() : *found;
    }

private:
    // The pointer leads into the request body. A key whose value is null counts as present and is
    // left to the caller's own reading to judge.
    [[nodiscard]] Result<const nlohmann::json*> required(std::string_view key) const
    {
        // The default iterator is only a placeholder for a body without keys; the test of
        // `object_` comes first below, so it is never compared with end().
        auto found = object_ ? object_->find(key) : nlohmann::json::const_iterator();
        if (!object_ || found == object_->end())
            return invalid(key, "command " + std::string(command_) + " missing required key " + std::string(key));
        return &*found;
    }

    template <typename T>
    [[nodiscard]] Result<T> read(std::string_view key, const nlohmann::json& value) const
    {
        // The JSON library throws on a type mismatch, such as a number under "event"; caught here,
        // it becomes an ordinary refusal instead of leaving handle().
        try {
            return value.get<T>();
        } catch (const nlohmann::json::exception& error) {
            return invalid(key, error.what());
        }
    }

    [[nodiscard]] std::unexpected<Error> invalid(std::string_view key, std::string message) const
    {
        return fail("args", "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
                                "`: " + std::move(message));
    }

    std::string_view command_;
    // Null when the body carries no keys: every required key is then reported missing, and the
    // payload is null.
    const nlohmann::json* object_;
};

using Command = InvocationResult (EventCommandSet::*)(std::string_view, const InvocationRequest&) const;

struct CommandEntry {
    std::string_view name;
    Command run;
};

InvocationResult refused(const Error& error)
{
    return refusal(error.message);
}

InvocationResult emission_result(const Result<void>& delivered)
{
    if (!delivered) return refused(delivered.error());
    return Succeeded{nullptr};
}

} // namespace

EventCommandSet::EventCommandSet(EventRegistry& registry, EvaluateInWebView evaluate)
    : registry_(registry), evaluate_(std::move(evaluate))
{
}

std::string_view EventCommandSet::name() const
{
    return kSetName;
}

bool EventCommandSet::handle(std::string_view command, InvocationRequest& request, ResultCallback& respond) const
{
    // The table stands inside the member function because the commands it points to are private.
    static constexpr std::array<CommandEntry, 4> kCommands = {{
        {"listen", &EventCommandSet::listen},
        {"unlisten", &EventCommandSet::unlisten},
        {"emit", &EventCommandSet::emit},
        {"emit_to", &EventCommandSet::emit_to},
    }};
    for (const CommandEntry& entry : kCommands) {
        if (entry.name != command) continue;
        // The command runs to its end before the answer is given, so a listen has already passed
        // on its script and stored its record by then.
        std::move(respond).respond((this->*entry.run)(command, request));
        return true;
    }
    return false;
}

InvocationResult EventCommandSet::listen(std::string_view command, const InvocationRequest& request) const
{
    const Arguments args(command, request.body);
    auto event = args.event_name();
    if (!event) return refused(event.error());
    auto target = args.target();
    if (!target) return refused(target.error());
    auto handler = args.id("handler");
    if (!handler) return refused(handler.error());

    // Taken only once all arguments are good, so a refused listen uses up no id.
    const ListenerId id = registry_.take_id();
    // The page-side entry is on its way before the record exists, so any
    // delivery that finds the record reaches the page after the entry. Like
    // the answer, it runs only in the document that asked.
    evaluate_(request.webview_label, request.page,
              only_in_document(listener_registration_script(*event, id, *target, *handler), request.page_mark));
    // Event and target are moved away here, so the script above has to be built from them first.
    registry_.add({request.webview_label, std::move(*event), std::move(*target), id, request.page});
    return Succeeded{id};
}

InvocationResult EventCommandSet::unlisten(std::string_view command, const InvocationRequest& request) const
{
    const Arguments args(command, request.body);
    auto event = args.event_name();
    if (!event) return refused(event.error());
    auto id = args.id("eventId");
    if (!id) return refused(id.error());
    // Both the name and the id must match a record. When none does, the registry ignores the call
    // and the page still gets the same null answer.
    registry_.remove(*event, *id);
    return Succeeded{nullptr};
}

InvocationResult EventCommandSet::emit(std::string_view command, const InvocationRequest& request) const
{
    const Arguments args(command, request.body);
    auto event = args.event_name();
    if (!event) return refused(event.error());
    // A "target" key in the body is not looked at; the default target is used instead.
    return emission_result(deliver_event(registry_, evaluate_, *event, args.payload(), ListenerTarget{}));
}

InvocationResult EventCommandSet::emit_to(std::string_view command, const InvocationRequest& request) const
{
    const Arguments args(command, request.body);
    // The target is read before the event, so when both are wrong the page is told about the
    // target.
    auto target = args.target();
    if (!target) return refused(target.error());
    auto event = args.event_name();
    if (!event) return refused(event.error());
    return emission_result(deliver_event(registry_, evaluate_, *event, args.payload(), *target));
}

} // namespace norvak::bridge
