// A server message put on one line.
#include "ServerMessage.h"

#include <gtest/gtest.h>

using rackbook::storage::oneLine;

namespace {

TEST(ServerMessage, LineBreaksAndTabsBecomeOneSpaceAndTheEndIsTrimmed) {
    struct Case {
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {"ERROR:  relation \"x\" does not exist\n", "ERROR:  relation \"x\" does not exist"},
        {"could not connect\nIs the server running?\n", "could not connect Is the server running?"},
        {"line one\r\n\tline two\n\n", "line one line two"},
        {"\nleading break", "leading break"},
        {"one line", "one line"},
        {"trailing spaces   ", "trailing spaces"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oneLine(c.message), c.expected) << c.message;
}

TEST(ServerMessage, NoMessageGivesAnEmptyText) {
    EXPECT_EQ(oneLine(nullptr), "");
}

} // namespace
