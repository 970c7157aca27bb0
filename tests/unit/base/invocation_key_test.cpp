/*
 * Checks the Z85 encoder and the invocation key that is built on it. The encoder is held to known
 * vectors and to its refusal of partial words. The key is generated from the default entropy and
 * from injected sources that fill the buffer or fail, which makes encoding, length, the error path
 * and exact matching visible through the key's text.
 */
#include "base/invocation_key.hpp"
#include "base/z85.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace norvak {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    // A last odd digit is skipped because i + 1 has to stay inside the text; std::stoi throws on a
    // pair that does not start with a hex digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

TEST(Z85, EncodesTheReferenceVectors)
{
    struct Case {
        std::string_view hex;
        std::string_view text;
    };
    // The vectors of ZeroMQ's RFC 32, which defines Z85.
    for (const Case& c : std::initializer_list<Case>{
             {"864FD26FB559F75B", "HelloWorld"},
             {"8E0BDD697628B91D8F245587EE95C5B04D48963F79259877B49CD9063AEAD3B7",
              "JTKVSB%%)wK0E.X)V>+}o?pNmC{O&4W4b!Ni{Lh6"},
             {"00000000", "00000"},
             {"FFFFFFFF", "%nSc0"},
         }) {
        EXPECT_EQ(z85_encode(from_hex(c.hex)), c.text) << c.hex;
    }
}

TEST(Z85, RefusesLengthsThatAreNotWholeWords)
{
    EXPECT_FALSE(z85_encode(std::vector<std::uint8_t>{1, 2, 3}).has_value());
}

TEST(Z85, AlphabetHas85DistinctCharacters)
{
    EXPECT_EQ(std::set<char>(kZ85Alphabet.begin(), kZ85Alphabet.end()).size(), 85u);
}

TEST(InvocationKey, IsTwentyZ85CharactersAndFreshEachTime)
{
    auto first = InvocationKey::generate();
    auto second = InvocationKey::generate();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text().size(), InvocationKey::kTextLength);
    EXPECT_EQ(first->text().find_first_not_of(kZ85Alphabet), std::string_view::npos);
    EXPECT_NE(first->text(), second->text());
}

TEST(InvocationKey, EncodesTheEntropyBytes)
{
    auto key = InvocationKey::generate([](std::span<std::byte> buffer) {
        EXPECT_EQ(buffer.size(), InvocationKey::kByteCount);
        std::memset(buffer.data(), 0xFF, buffer.size());
        return true;
    });
    ASSERT_TRUE(key);
    // Four 0xFF bytes form the word 4294967295, written as %nSc0, so twenty characters of text
    // stand for sixteen bytes.
    EXPECT_EQ(key->text(), "%nSc0%nSc0%nSc0%nSc0");
}

TEST(InvocationKey, FailingEntropyIsAnError)
{
    auto key = InvocationKey::generate([](std::span<std::byte>) { return false; });
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().kind, "entropy");
}

TEST(InvocationKey, MatchesOnlyTheExactText)
{
    auto key = InvocationKey::generate();
    ASSERT_TRUE(key);
    const std::string text(key->text());
    EXPECT_TRUE(key->matches(text));
    EXPECT_FALSE(key->matches(text.substr(0, 19)));
    EXPECT_FALSE(key->matches(text + "x"));
    std::string changed = text;
    // The new character has to differ from the old one, so 'a' becomes 'b' and anything else
    // becomes 'a'. The length stays right and the refusal can come from the content alone.
    changed.back() = changed.back() == 'a' ? 'b' : 'a';
    EXPECT_FALSE(key->matches(changed));
    EXPECT_FALSE(key->matches(""));
}

} // namespace
} // namespace norvak
