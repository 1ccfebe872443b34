// Case of Unicode text in UTF-8: the simple (one character for one character)
// case mappings and case folding of the Unicode Character Database, and the
// case-blind comparison that the driver's NOCASE collation and LIKE use.
//
// On ASCII text the comparison is exactly SQLite's own NOCASE (A-Z read as
// a-z, then byte order, a shorter text first when one is the start of the
// other), so a file whose columns say COLLATE NOCASE reads and writes the
// same in the plain sqlite3 shell as long as its texts are ASCII. Beyond ASCII
// each character is replaced by its case folding ('É' and 'é' are one).
// Bytes that are not well-formed UTF-8 are compared as they are.
#pragma once

#include "Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace mdblite::text {

// The simple case folding, upper case and lower case of one code point; a
// code point without one maps to itself.
char32_t foldCase(char32_t c);
char32_t upperCase(char32_t c);
char32_t lowerCase(char32_t c);

// Reads the well-formed UTF-8 character at text[at] into `c` and returns its
// length in bytes, or 0 when the bytes there are not one (a stray continuation
// byte, an overlong form, a surrogate, a value past U+10FFFF, a cut sequence).
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& c);

// One code point as UTF-8, as the whole system writes it.
using rackbook::storage::appendUtf8;

// Three-way case-blind comparison (<0, 0, >0); see the header comment.
int compareNoCase(std::string_view a, std::string_view b);

// The text with every character mapped by upperCase, lowerCase or foldCase;
// bytes that are not UTF-8 are kept.
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
std::string toFolded(std::string_view text);

// Number of characters (a byte that is not UTF-8 counts as one).
std::size_t characterCount(std::string_view text);

} // namespace mdblite::text
