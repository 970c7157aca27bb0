#include "shell/gtk/body_reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace norvak::shell::gtk {
namespace {

struct ReadOutcome {
    int answers = 0;
    Bytes body;
};

// Reads a body of `size` counting bytes from a memory stream, turning the
// default main context at most `turns` times for the slices after the
// first. A read that never ends, as one whose cut is lost would, stops
// there with no answer.
ReadOutcome read_body_of(std::optional<std::size_t> size, int turns = 200)
{
    GInputStream* stream = nullptr;
    if (size) {
        Bytes source(*size);
        for (std::size_t index = 0; index < source.size(); ++index)
            source[index] = static_cast<std::uint8_t>(index * 7 + index / 251);
        GBytes* bytes = g_bytes_new(source.data(), source.size());
        stream = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
    }
    ReadOutcome outcome;
    read_request_body(stream, [&outcome](Bytes body) {
        ++outcome.answers;
        outcome.body = std::move(body);
    });
    for (int turn = 0; turn < turns && outcome.answers == 0; ++turn)
        g_main_context_iteration(nullptr, FALSE);
    return outcome;
}

bool is_counting_prefix(const Bytes& body)
{
    for (std::size_t index = 0; index < body.size(); ++index)
        if (body[index] != static_cast<std::uint8_t>(index * 7 + index / 251)) return false;
    return true;
}

// Every body is answered once, whole up to the limit and cut one byte past
// it beyond; the slices between the small first read and the limit are
// where an off-by-one or a lost cut would show.
TEST(RequestBodyRead, AnswersEveryBodyOnceAndCutsItOneBytePastTheLimit)
{
    constexpr std::size_t kLimit = kMaxRequestBodyBytes;
    constexpr std::size_t kSmall = std::size_t{64} * 1024;
    constexpr std::size_t kSlice = std::size_t{1} << 20;
    struct Case {
        const char* name;
        std::optional<std::size_t> size;
        std::size_t answered;
    };
    for (const Case& c : {
             Case{"no body", std::nullopt, 0},
             Case{"empty body", 0, 0},
             Case{"small body", 10, 10},
             Case{"just within the first read", kSmall - 1, kSmall - 1},
             Case{"exactly the first read", kSmall, kSmall},
             Case{"one byte past the first read", kSmall + 1, kSmall + 1},
             Case{"several slices", kSmall + 3 * kSlice + 5, kSmall + 3 * kSlice + 5},
             Case{"exactly the limit", kLimit, kLimit},
             Case{"one byte over the limit", kLimit + 1, kLimit + 1},
             Case{"far over the limit", kLimit + 3 * kSlice, kLimit + 1},
         }) {
        const ReadOutcome outcome = read_body_of(c.size);
        EXPECT_EQ(outcome.answers, 1) << c.name;
        EXPECT_EQ(outcome.body.size(), c.answered) << c.name;
        EXPECT_TRUE(is_counting_prefix(outcome.body)) << c.name;
    }
}

} // namespace
} // namespace norvak::shell::gtk
