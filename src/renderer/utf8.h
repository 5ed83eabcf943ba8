// UTF-8 decoding shared by text drawing, text measurement and text editing.
//
// Invalid input is never fatal: a lead byte that does not start a well-formed
// sequence (bad continuation, truncated, overlong, surrogate or above
// U+10FFFF) is skipped on its own and decoding resumes at the next byte.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace KAVRYN {

// Decodes the sequence starting at text[index] and moves `index` past it.
// Returns true with `codepoint` set for a well-formed sequence; returns false
// after advancing `index` by exactly one byte otherwise. `index` must be
// < text.size().
bool NextUtf8Codepoint(const std::string& text, std::size_t& index, unsigned int& codepoint);

// Every well-formed code point of `text`, in order.
std::vector<unsigned int> DecodeUtf8(const std::string& text);

// Appends the UTF-8 encoding of `codepoint`; surrogates and values above
// U+10FFFF append nothing.
void AppendUtf8Codepoint(std::string& out, unsigned int codepoint);

}  // namespace KAVRYN
