// UTF-8 decoding and encoding on arbitrary bytes: the decoder always makes
// progress, what it decodes re-encodes to bytes it decodes identically, the
// encoder's output is what the decoder reads back, and the editor's character
// boundaries are exactly the decoder's steps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "renderer/utf8.h"
#include "widgets/text_edit.h"

using namespace KAVRYN;

namespace {

// Decodes step by step, checking each step against the editor's boundaries.
void CheckStepsMatchBoundaries(const std::string& text) {
    const int length = static_cast<int>(text.size());
    std::vector<bool> boundary(text.size() + 1, false);
    std::size_t index = 0;
    unsigned int codepoint = 0;
    boundary[0] = true;
    while (index < text.size()) {
        const std::size_t before = index;
        const bool wellFormed = NextUtf8Codepoint(text, index, codepoint);
        FUZZ_CHECK(index > before && index <= text.size());
        FUZZ_CHECK(wellFormed || index == before + 1);
        if (wellFormed) FUZZ_CHECK(codepoint <= 0x10FFFF && !(codepoint >= 0xD800 && codepoint <= 0xDFFF));
        FUZZ_CHECK(TextEdit::NextCharBoundary(text, static_cast<int>(before)) == static_cast<int>(index));
        FUZZ_CHECK(TextEdit::PrevCharBoundary(text, static_cast<int>(index)) == static_cast<int>(before));
        boundary[index] = true;
    }
    for (int offset = 0; offset <= length; ++offset) {
        FUZZ_CHECK(TextEdit::IsCharBoundary(text, offset) == boundary[offset]);
        const int clamped = TextEdit::ClampToCharBoundary(text, offset);
        FUZZ_CHECK(clamped <= offset && boundary[clamped]);
    }
}

void CheckRoundTrip(const std::string& text) {
    const std::vector<unsigned int> decoded = DecodeUtf8(text);
    FUZZ_CHECK(decoded.size() <= text.size());
    std::string encoded;
    for (unsigned int codepoint : decoded) {
        const std::size_t before = encoded.size();
        AppendUtf8Codepoint(encoded, codepoint);
        FUZZ_CHECK(encoded.size() > before && encoded.size() - before <= 4);
    }
    FUZZ_CHECK(encoded.size() <= text.size());
    FUZZ_CHECK(DecodeUtf8(encoded) == decoded);
}

// Every 32-bit value taken from the input: scalar values encode to one
// well-formed sequence that decodes back; the rest encode to nothing.
void CheckEncoder(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        const unsigned int value = static_cast<unsigned int>(data[i]) | static_cast<unsigned int>(data[i + 1]) << 8 |
                                   static_cast<unsigned int>(data[i + 2]) << 16 |
                                   static_cast<unsigned int>(data[i + 3] & 0x1F) << 24;
        std::string out;
        AppendUtf8Codepoint(out, value);
        const bool scalar = value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        if (!scalar) {
            FUZZ_CHECK(out.empty());
            continue;
        }
        std::size_t index = 0;
        unsigned int back = 0;
        FUZZ_CHECK(!out.empty() && NextUtf8Codepoint(out, index, back));
        FUZZ_CHECK(back == value && index == out.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckStepsMatchBoundaries(text);
    CheckRoundTrip(text);
    CheckEncoder(data, size);
    return 0;
}
