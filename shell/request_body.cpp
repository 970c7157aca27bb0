/*
 * Hands a request body over at most once, whether it is already in memory or comes from a reader.
 */
#include "request_body.hpp"

namespace norvak::shell {

RequestBody RequestBody::of(Bytes bytes)
{
    return RequestBody([bytes = std::move(bytes)](Done done) mutable { done(std::move(bytes)); });
}

void RequestBody::read(Done done) &&
{
    // The reader is taken out before it runs, so a second read gets an empty body.
    if (auto reader = std::exchange(reader_, nullptr))
        reader(std::move(done));
    else
        done({});
}

} // namespace norvak::shell
