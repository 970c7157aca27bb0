#pragma once

#include <expected>
#include <string>

namespace norvak {

// An error as a value: a short kind ("config", "window", "webview", ...) and
// the human-readable details. Errors travel up to the start sequence, which
// turns them into the fatal report.
struct Error {
    std::string kind;
    std::string message;

    // "kind: message", the diagnostic rendering used by the fatal report.
    [[nodiscard]] std::string render() const { return kind + ": " + message; }
};

template <typename T>
using Result = std::expected<T, Error>;

[[nodiscard]] inline std::unexpected<Error> fail(std::string kind, std::string message)
{
    return std::unexpected(Error{std::move(kind), std::move(message)});
}

} // namespace norvak
