// UTF-8 as every part of the system writes it: one code point appended as
// its bytes.  Pure code.
#pragma once

#include <string>

namespace rackbook::storage {

// Appends the UTF-8 bytes of code point `code` to `out`: one byte below
// U+0080, two below U+0800, three below U+10000, four above.  A value that
// is no code point (a lone surrogate, one past U+10FFFF) is written in the
// same pattern, unchecked: the caller decides what it hands over.
void appendUtf8(std::string& out, char32_t code);

} // namespace rackbook::storage
