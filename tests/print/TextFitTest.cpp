// Fitting a label's text: smaller first, then wrapped at the least size,
// then shortened with a visible mark; never split inside a UTF-8
// character.  And the keys a code refuses, and texts made drawable.
#include "TextFit.h"
#include "Labels.h"

#include <gtest/gtest.h>

using namespace rackbook::print;

namespace {

// A monospaced measure: every character (not byte) half the size wide.
double monospaced(std::string_view text, double size) {
    double characters = 0;
    for (std::size_t at = 0; at < text.size(); at = characterEnd(text, at))
        ++characters;
    return characters * size / 2;
}

TEST(TextFit, ShrinksThenWrapsThenElides) {
    struct Case {
        std::string text;
        FitBox box;
        double size;
        std::vector<std::string> lines;
        bool elided;
    };
    const Case cases[] = {
        // Fits at the largest size.
        {"K12", {10, 4, 3, 1}, 3, {"K12"}, false},
        // 10 characters at 2 are 10 wide: shrunk from 3 by steps of 90%.
        {"E. coli K1", {10, 4, 3, 1}, 3 * 0.9 * 0.9 * 0.9 * 0.9, {"E. coli K1"}, false},
        // 24 characters do not fit at 1 (12 wide): wrapped after a blank.
        {"E. coli K12 MG1655 wt x2", {10, 4, 3, 1}, 1, {"E. coli K12 MG1655", "wt x2"}, false},
        // A word longer than a line is broken between characters.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", {10, 4, 3, 1}, 1, {"ABCDEFGHIJKLMNOPQRST", "UVWXYZ"}, false},
        // Three lines' worth in two lines' room: the last one shortened.
        {"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb cccc",
         {10, 2.4, 3, 1},
         1,
         {"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbb\u2026"},
         true},
        // Two-byte characters are counted as characters and kept whole.
        {"\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C",
         {2, 1.2, 1, 1},
         1,
         {"\xC3\x9C\xC3\x9C\xC3\x9C\u2026"},
         true},
        // No room for one line at the least size: nothing, and marked so.
        {"K12", {10, 0.5, 3, 1}, 1, {}, true},
    };
    for (const Case& c : cases) {
        const FittedText fitted = fitText(c.text, c.box, monospaced);
        EXPECT_NEAR(fitted.size, c.size, 1e-9) << c.text;
        EXPECT_EQ(fitted.lines, c.lines) << c.text;
        EXPECT_EQ(fitted.elided, c.elided) << c.text;
        for (const std::string& line : fitted.lines) {
            EXPECT_TRUE(validUtf8(line)) << line;
            EXPECT_LE(monospaced(line, fitted.size), c.box.width + 1e-9) << line;
        }
    }
}

TEST(TextFit, KeysWithControlCharactersOrBrokenUtf8AreRefusedByName) {
    struct Case {
        std::string key;
        std::string problem;
    };
    const Case cases[] = {
        {"Lab's_\xC3\x9C_B1", ""},
        {"3_7_A1", ""},
        {"", "an empty key"},
        {"3_7\tA1", "the key \"3_7 A1\" holds the control character U+0009"},
        {"3_7_A1\n", "the key \"3_7_A1 \" holds the control character U+000A"},
        {"3_7_\x7F", "the key \"3_7_ \" holds the control character U+007F"},
        {"3_7_\xC3", "the key \"3_7_\xEF\xBF\xBD\" is not UTF-8 text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyProblem(c.key), c.problem) << c.key;
}

} // namespace
