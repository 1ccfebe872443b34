// Pieces of the messages with which the dialect refuses a statement: they
// name the place and quote a bounded, printable piece of the statement, so
// that a message stays one line of well-formed UTF-8 whatever it quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mdblite {

// At most 60 bytes of `text` (cut between two characters, "..." when cut),
// with control characters and bytes that are not UTF-8 shown as '?'.
std::string excerpt(std::string_view text);

// " (byte 0xNN)" when `c` is a control character, which excerpt shows as '?'.
std::string byteCode(char c);

// " at position N", N counting the statement's bytes from 1.
std::string position(std::size_t offset);

} // namespace mdblite
