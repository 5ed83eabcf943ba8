/*
 * Decodes UTF-8 one sequence at a time and encodes code points back into UTF-8. NextUtf8Codepoint
 * checks the lead byte's prefix to learn the sequence length, reads the continuation bytes through
 * ReadContinuations, and then checks the value's range. DecodeUtf8 repeats that over a whole
 * string, and AppendUtf8Codepoint is the reverse step.
 */
#include "renderer/utf8.h"

namespace KAVRYN {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Reads `count` continuation bytes after the lead at `index`; false when the
// text ends early or a byte is not a continuation.
bool ReadContinuations(const std::string& text, std::size_t index, int count, unsigned int& bits) {
    // The lead plus `count` continuations need count + 1 bytes from `index`. For example, a
    // two-byte lead in the last position leaves 1 byte, and 1 <= 1 fails.
    if (text.size() - index <= static_cast<std::size_t>(count)) return false;
    for (int k = 1; k <= count; ++k) {
        const unsigned char byte = static_cast<unsigned char>(text[index + k]);
        if (!IsContinuation(byte)) return false;
        bits = (bits << 6) | (byte & 0x3F);
    }
    return true;
}

}  // namespace

bool NextUtf8Codepoint(const std::string& text, std::size_t& index, unsigned int& codepoint) {
    const unsigned char lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        codepoint = lead;
        index += 1;
        return true;
    }

    int continuations = 0;
    unsigned int bits = 0;
    unsigned int minimum = 0;
    // Checking against `minimum` rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    unsigned int maximum = 0x10FFFF;
    if ((lead & 0xE0) == 0xC0) {
        continuations = 1;
        bits = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuations = 2;
        bits = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuations = 3;
        bits = lead & 0x07;
        minimum = 0x10000;
    } else {
        // Stray continuation bytes and leads F8 and above land here.
        index += 1;
        return false;
    }

    const bool wellFormed = ReadContinuations(text, index, continuations, bits) && bits >= minimum &&
                            bits <= maximum && !(bits >= 0xD800 && bits <= 0xDFFF);
    if (!wellFormed) {
        // Only the lead is skipped, so each following continuation byte is then rejected one at a
        // time as a lead of its own.
        index += 1;
        return false;
    }
    codepoint = bits;
    index += static_cast<std::size_t>(continuations) + 1;
    return true;
}

std::vector<unsigned int> DecodeUtf8(const std::string& text) {
    std::vector<unsigned int> codepoints;
    // Every code point takes at least one byte, so the byte count bounds the result's size.
    codepoints.reserve(text.size());
    std::size_t index = 0;
    unsigned int codepoint = 0;
    while (index < text.size()) {
        if (NextUtf8Codepoint(text, index, codepoint)) codepoints.push_back(codepoint);
    }
    return codepoints;
}

void AppendUtf8Codepoint(std::string& out, unsigned int codepoint) {
    if (codepoint < 0x80) {
        out.push_back(static_cast<char>(codepoint));
    } else if (codepoint < 0x800) {
        // For example, U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | (codepoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    } else if (codepoint < 0x10000) {
        if (codepoint >= 0xD800 && codepoint <= 0xDFFF) return;
        out.push_back(static_cast<char>(0xE0 | (codepoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    } else if (codepoint <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (codepoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    }
}

}  // namespace KAVRYN
