// One code point as UTF-8, at each boundary of its lengths.
#include "Utf8.h"

#include <gtest/gtest.h>

using namespace rackbook::storage;

namespace {

TEST(Utf8, ACodePointIsWrittenInAsManyBytesAsItNeeds) {
    const struct {
        char32_t code;
        const char* bytes;
    } cases[] = {
        {0x00, ""}, // compared as one byte below
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F9EA, "\xF0\x9F\xA7\xAA"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        appendUtf8(out, c.code);
        const std::string expected =
            c.code == 0 ? std::string("x\0", 2) : "x" + std::string(c.bytes);
        EXPECT_EQ(out, expected) << std::hex << static_cast<unsigned long>(c.code);
    }
}

} // namespace
