#include "invocation_limits.hpp"

namespace norvak::bridge {

std::string body_too_large_text()
{
    return "request body is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
}

std::string message_too_large_text()
{
    return "invocation message is larger than " + std::to_string(kMaxChannelMessageBytes) + " bytes";
}

std::string url_too_long_text()
{
    return "the page's URL is longer than " + std::to_string(kMaxFrameUrlBytes) + " bytes";
}

std::string too_many_in_flight_text()
{
    return "more than " + std::to_string(kMaxPageBytesInFlight) +
           " bytes of invocations are on their way; this one is refused";
}

std::string payload_not_json_text()
{
    return "the invocation's payload cannot be written as JSON";
}

} // namespace norvak::bridge
