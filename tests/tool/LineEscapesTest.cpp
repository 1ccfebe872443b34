// The one-line escapes of a text, as a table: the four characters escaped,
// every other character left to the caller.
#include "text/LineEscapes.h"

#include <gtest/gtest.h>

using namespace rackbook;

namespace {

TEST(LineEscapes, EscapeTheCharactersThatBreakALine) {
    const struct {
        char c;
        bool escaped;
        const char* appended;
    } cases[] = {
        {'\\', true, "\\\\"}, {'\n', true, "\\n"}, {'\r', true, "\\r"}, {'\t', true, "\\t"},
        {'"', false, ""},     {'a', false, ""},    {'\x01', false, ""}, {'\0', false, ""},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        EXPECT_EQ(appendLineEscape(out, c.c), c.escaped) << static_cast<int>(c.c);
        EXPECT_EQ(out, "x" + std::string(c.appended)) << static_cast<int>(c.c);
    }
}

} // namespace
