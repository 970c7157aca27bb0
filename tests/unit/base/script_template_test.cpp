#include "base/script_template.hpp"
#include "node_runner.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace norvak {
namespace {

TEST(ScriptLiteral, IsTheJsonTextWithLineSeparatorsEscaped)
{
    EXPECT_EQ(script_literal(R"("it's \\ \"q\"")"), R"("it's \\ \"q\"")");
    EXPECT_EQ(script_literal("[\"\u2028\u2029\"]"), R"(["\u2028\u2029"])");
}

TEST(ScriptLiteral, YieldsTheSameValueInTheEngine)
{
    // Quotes, backslashes, an escaped newline, a line separator and a closing
    // script tag: each must survive the literal unchanged.
    const std::string json = R"({"text":"it's \"q\" \\ \n </script> )"
                             "\u2028"
                             R"(","list":[1,"\\'"]})";
    const norvak::testing::ScratchFolder folder;
    const auto script = folder.write("script.js", "process.stdout.write(JSON.stringify(" + script_literal(json) + "))");
    const norvak::testing::NodeRun run = norvak::testing::run_node({script.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, R"({"text":"it's \"q\" \\ \n </script> )"
                          "\u2028"
                          R"(","list":[1,"\\'"]})");
}

TEST(ScriptTemplate, PlaceholdersMustMatchTheSlotsExactly)
{
    using enum SlotKind;
    struct Case {
        std::string_view text;
        std::array<Slot, 2> slots;
        bool matches;
    };
    constexpr std::array<Slot, 2> kSlots{{{Value, "one"}, {Raw, "two"}}};
    for (const Case& c : std::initializer_list<Case>{
             {"a(@@value:one@@, @@raw:two@@)", kSlots, true},
             {"@@value:one@@ @@value:one@@ @@raw:two@@", kSlots, true},
             {"@@value:one@@", kSlots, false},                             // a slot without a placeholder
             {"@@value:one@@ @@raw:two@@ @@value:three@@", kSlots, false}, // a placeholder without a slot
             {"@@raw:one@@ @@raw:two@@", kSlots, false},                   // the kind differs
             {"@@value:one@@ @@raw:two@@ @@", kSlots, false},              // a fence left open
             {"@@value:one@@ @@raw:two@@ @@two@@", kSlots, false},         // no kind at all
             {"@@value:one@@", {{{Value, "one"}, {Value, "one"}}}, false}, // one slot given twice
         }) {
        EXPECT_EQ(slots_match(c.text, c.slots), c.matches) << c.text;
    }
}

constexpr std::string_view kTwoSlots = "f(@@value:v@@, @@value:v@@); @@raw:r@@ end";
using TwoSlots = ScriptTemplate<kTwoSlots, Value<"v">, Raw<"r">>;

TEST(ScriptTemplate, FillsValuesAsJsonAndRawTextAsItIs)
{
    EXPECT_EQ(TwoSlots::fill(Value<"v">(R"("x'y")"), Raw<"r">("g();")), R"(f("x'y", "x'y"); g(); end)");
}

// Each fill names its slot: fills given in another order, unnamed, missing
// or under a name of another kind do not compile, so this file does not
// build when the names stop being checked.
using TwoSlotsFill = decltype(&TwoSlots::fill);
static_assert(std::is_invocable_v<TwoSlotsFill, Value<"v">, Raw<"r">>);
static_assert(!std::is_invocable_v<TwoSlotsFill, Raw<"r">, Value<"v">>);
static_assert(!std::is_invocable_v<TwoSlotsFill, std::string, std::string>);
static_assert(!std::is_invocable_v<TwoSlotsFill, Raw<"v">, Raw<"r">>);
static_assert(!std::is_invocable_v<TwoSlotsFill, Value<"v">>);
static_assert(!std::is_convertible_v<std::string, Value<"v">>);

} // namespace
} // namespace norvak
