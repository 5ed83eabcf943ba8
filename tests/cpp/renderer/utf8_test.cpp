/*
 * Tests the UTF-8 helpers. DecodeUtf8 is run over a table of valid, invalid and truncated byte
 * sequences, NextUtf8Codepoint's cursor movement is traced one call at a time, and
 * AppendUtf8Codepoint output is round-tripped through the decoder. The table fixes the recovery
 * rule: a rejected byte is dropped on its own and decoding resumes at the next byte. So a broken
 * sequence never swallows the valid character that follows it.
 */
#include "renderer/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KAVRYN {
namespace {

// One row of the decode table: a label printed on failure, the input bytes, and the code points
// DecodeUtf8 must return for them.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<unsigned int> expected;
};

// Builds a byte string from integers so rows can hold bytes above 0x7F and an embedded NUL, which
// push_back keeps; each value is narrowed to char, so only 0 to 255 keep their meaning.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Empty input must give an empty vector. The valid rows cover the smallest and largest value of
// each sequence length and the edges around the surrogate range; the remaining rows cover rejected
// input.
TEST(Utf8Decode, TableOfSequences) {
    const std::vector<DecodeCase> cases = {
        {"empty", "", {}},
        {"ascii", "Az~", {'A', 'z', '~'}},
        {"nul and control bytes", Bytes({0x00, 0x0A, 0x7F}), {0x00, 0x0A, 0x7F}},
        {"two-byte smallest", Bytes({0xC2, 0x80}), {0x80}},
        {"two-byte largest", Bytes({0xDF, 0xBF}), {0x7FF}},
        {"e acute", "\xC3\xA9", {0xE9}},
        {"three-byte smallest", Bytes({0xE0, 0xA0, 0x80}), {0x800}},
        {"cjk", "\xE4\xB8\xAD", {0x4E2D}},
        {"just below surrogates", Bytes({0xED, 0x9F, 0xBF}), {0xD7FF}},
        {"just above surrogates", Bytes({0xEE, 0x80, 0x80}), {0xE000}},
        {"three-byte largest", Bytes({0xEF, 0xBF, 0xBF}), {0xFFFF}},
        {"four-byte smallest", Bytes({0xF0, 0x90, 0x80, 0x80}), {0x10000}},
        {"emoji", "\xF0\x9F\x98\x80", {0x1F600}},
        {"four-byte largest", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), {0x10FFFF}},

        // Overlong forms: the lead byte is dropped, the continuation bytes
        // that follow are then stray and dropped one by one as well.
        {"overlong nul", Bytes({0xC0, 0x80}), {}},
        {"overlong slash", Bytes({0xC1, 0xAF}), {}},
        {"overlong three-byte", Bytes({0xE0, 0x80, 0xAF}), {}},
        {"overlong four-byte", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), {}},

        {"high surrogate", Bytes({0xED, 0xA0, 0x80}), {}},
        {"low surrogate", Bytes({0xED, 0xBF, 0xBF}), {}},
        {"above U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), {}},
        {"lead F5", Bytes({0xF5, 0x80, 0x80, 0x80}), {}},
        {"lead F8 and FF", Bytes({0xF8, 0xFF, 'a'}), {'a'}},

        {"stray continuation bytes", Bytes({0x80, 'a', 0xBF}), {'a'}},
        {"truncated two-byte at end", Bytes({'a', 0xC3}), {'a'}},
        {"truncated three-byte at end", Bytes({0xE4, 0xB8}), {}},
        {"truncated four-byte at end", Bytes({0xF0, 0x9F, 0x98}), {}},
        // A lead byte followed by a non-continuation: only the lead is lost,
        // the following character survives.
        {"lead then ascii", Bytes({0xC3, 'b'}), {'b'}},
        {"three-byte broken in the middle", Bytes({0xE4, 0xB8, 'x'}), {'x'}},
        {"lead then another sequence", Bytes({0xE4, 0xC3, 0xA9}), {0xE9}},
        {"four-byte broken before last", Bytes({0xF0, 0x9F, 0x98, 0xE4, 0xB8, 0xAD}), {0x4E2D}},
        {"mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z", {'a', 0xE9, 0x4E2D, 0x1F600, 'z'}},
    };
    // EXPECT_EQ does not abort, so every row runs even after a failure, and the row name
    // identifies which one failed.
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
    }
}

// The first lead is rejected when another lead arrives in place of its second continuation, so
// index moves only from 0 to 1. The stray 0xB8 then costs one more byte, to 2. The last three
// bytes decode as one character, leaving index at 5, the end of the string.
TEST(Utf8Decode, InvalidLeadAdvancesByExactlyOneByte) {
    const std::string text = Bytes({0xE4, 0xB8, 0xE4, 0xB8, 0xAD});
    std::size_t index = 0;
    unsigned int codepoint = 0;
    EXPECT_FALSE(NextUtf8Codepoint(text, index, codepoint));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(NextUtf8Codepoint(text, index, codepoint));  // stray 0xB8
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(NextUtf8Codepoint(text, index, codepoint));
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(codepoint, 0x4E2Du);
}

// Each value in the first list must decode back to itself, covering both ends of every encoded
// length. The second list holds the two surrogate bounds and a value past U+10FFFF, for which the
// encoder must append nothing.
TEST(Utf8Encode, RoundTripsEveryLengthAndRejectsInvalidValues) {
    for (unsigned int cp : {0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u,
                            0x1F600u, 0x10FFFFu}) {
        std::string encoded;
        AppendUtf8Codepoint(encoded, cp);
        EXPECT_EQ(DecodeUtf8(encoded), std::vector<unsigned int>{cp}) << std::hex << cp;
    }
    for (unsigned int cp : {0xD800u, 0xDFFFu, 0x110000u}) {
        std::string encoded;
        AppendUtf8Codepoint(encoded, cp);
        EXPECT_TRUE(encoded.empty()) << std::hex << cp;
    }
}

}  // namespace
}  // namespace KAVRYN
