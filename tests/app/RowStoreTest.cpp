// The result table's compact row store, on its own: every text comes back
// byte for byte whatever it holds, a sort gives the order that comparing
// whole texts byte by byte gives, and a stopped sort changes nothing.
#include "widgets/RowStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

struct StoredRow {
    Texts texts;
    std::string timeOfDay;
};

void append(RowStore& store, const StoredRow& row) {
    store.append(std::vector<std::string_view>(row.texts.begin(), row.texts.end()), row.timeOfDay);
}

StoredRow readBack(const RowStore& store, int row) {
    StoredRow read;
    for (int c = 0; c < store.textCount(row); ++c)
        read.texts.emplace_back(store.text(row, c));
    read.timeOfDay = std::string(store.timeOfDay(row));
    return read;
}

// Texts a listing can hand over: empty (also NULL), lengths around the
// store's length fields (63/64, 8191/8192 bytes) and its sort prefix (24
// bytes), a memo of 64 000, UTF-8, control characters and a zero byte.
const Texts kOddTexts = {
    "",
    "x",
    std::string(63, 'a'),
    std::string(64, 'b'),
    std::string(8191, 'c'),
    std::string(8192, 'd'),
    std::string(64000, 'e'),
    std::string(24, 'f'),
    std::string(25, 'f'),
    "Ma\xc3\xa7\xc3\xa3 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80",
    "tab\there, line\nend, bell\x07, del\x7f",
    std::string("zero\0byte", 9),
    "2003-05-17",
    "@square",
};

TEST(RowStore, GivesBackEveryTextAndTimeOfDayAsAppended) {
    RowStore store;
    std::vector<StoredRow> rows;
    for (size_t i = 0; i < kOddTexts.size(); ++i) {
        // Rows of different lengths, each text in a different column.
        StoredRow row{Texts(i % 5, "k" + std::to_string(i)), i % 3 ? "" : " 14:30:00"};
        row.texts.push_back(kOddTexts[i]);
        rows.push_back(row);
        append(store, row);
    }
    rows.push_back(StoredRow{}); // a row without texts
    append(store, rows.back());
    ASSERT_EQ(store.rowCount(), static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const StoredRow read = readBack(store, static_cast<int>(r));
        EXPECT_TRUE(read.texts == rows[r].texts) << "row " << r;
        EXPECT_EQ(read.timeOfDay, rows[r].timeOfDay) << "row " << r;
        EXPECT_EQ(store.text(static_cast<int>(r), 99), "");
        EXPECT_EQ(store.text(static_cast<int>(r), -1), "");
    }
}

// Rows as many as fill several blocks, a row larger than a block, and the
// blocks reused after clear(): every row holds its own texts only.
TEST(RowStore, RowsAcrossBlocksAndAfterClear) {
    RowStore store;
    for (int round = 0; round < 2; ++round) {
        store.clear();
        const std::uint64_t generation = store.generation();
        std::vector<StoredRow> rows;
        for (int r = 0; r < 30000; ++r) {
            StoredRow row{
                {std::to_string(r + round), std::string((r * 7 + round) % 90, 'a' + r % 26)}, ""};
            if (r == 1234)
                row.texts.push_back(std::string((3 << 20) + round, 'M')); // past one block
            rows.push_back(row);
            append(store, row);
        }
        EXPECT_NE(store.generation(), generation);
        ASSERT_EQ(store.rowCount(), 30000);
        for (int r = 0; r < 30000; r += 997)
            EXPECT_TRUE(readBack(store, r).texts == rows[r].texts) << r;
        EXPECT_TRUE(readBack(store, 1234).texts == rows[1234].texts);
    }
    store.release();
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_LT(store.bytesHeld(), 4096u);
}

TEST(RowStore, TellsPlainAsciiTextsApart) {
    struct Case {
        std::string text;
        bool plain;
    };
    std::vector<Case> cases = {
        {"", true},
        {" ~", true},
        {"E. coli K12 MG1655, 15% glycerol", true},
        {std::string(40, 'W') + "\x1f", false},
        {"\x7f", false},
        {"caf\xc3\xa9", false},
        {std::string(17, 'a') + "\t", false},
        {std::string("a\0b", 3), false},
        {"abcdefgh", true},
        {"abcdefg\x7f", false},
        {"abcdefgh\x01", false},                           // the last word overlaps the first
        {std::string("a\x80") + "cdefghijklmnopq", false}, // the first word
        {"abcdefghijklmnopq~", true},
    };
    // Texts of 1 to 7 bytes are looked at in a word or two: an odd byte at
    // any place of any length is seen, and the extremes of the range pass.
    for (size_t length = 1; length < 8; ++length) {
        cases.push_back({std::string(length, ' '), true});
        cases.push_back({std::string(length, '~'), true});
        for (size_t at = 0; at < length; ++at) {
            for (char odd : {'\x1f', '\x7f', '\x80', '\xff', '\0'}) {
                std::string text(length, 'a');
                text[at] = odd;
                cases.push_back({text, false});
            }
        }
    }
    RowStore store;
    Texts row;
    for (const Case& c : cases)
        row.push_back(c.text);
    append(store, {row, " 10:00:00"});
    std::vector<bool> plain;
    std::vector<std::string> seen;
    store.forEachText(static_cast<int>(cases.size()), [&](int col, std::string_view text, bool p) {
        EXPECT_EQ(col, static_cast<int>(seen.size()));
        seen.emplace_back(text);
        plain.push_back(p);
    });
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(seen[i] == cases[i].text) << i;
        EXPECT_EQ(plain[i], cases[i].plain) << i;
    }
    int visited = 0;
    store.forEachText(3, [&](int, std::string_view, bool) { ++visited; });
    EXPECT_EQ(visited, 3); // only the columns asked for
}

// A deterministic mix of texts that share long beginnings, differ past the
// sort prefix, are prefixes of one another or hold bytes above 127.
Texts sortKeys() {
    const Texts stems = {
        "", "E. coli ", "E. coli K12 MG1655", "low expression at 37 C, grow at 18 C",
        "low expression at 37 C, grow at 18 C!", std::string(24, 'x'), std::string(24, 'x') + "a",
        std::string(24, 'x') + "b", std::string(30, 'x'),
        // agreeing in 48 and in 72 bytes, then parting
        std::string(48, 'y'), std::string(48, 'y') + "\xff", std::string(60, 'y') + "a",
        std::string(72, 'y') + "b", std::string(72, 'y') + "a" + std::string(30, 'z'),
        "\xc3\xa9t\xc3\xa9", "Z", "a", "10", "9", std::string("nul\0x", 5),
        std::string("nul\0", 4)};
    Texts keys;
    std::uint32_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1664525u + 1013904223u;
        std::string key = stems[(state >> 8) % stems.size()];
        if ((state >> 4) % 3 == 0)
            key += std::to_string((state >> 12) % 50);
        keys.push_back(key);
    }
    return keys;
}

// Byte by byte as unsigned characters, the shorter text first when it
// begins the longer one: as strcmp, but also past a zero byte.
bool bytewiseLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

TEST(RowStore, SortsByAnyColumnAsWholeTextsCompareBytewise) {
    const Texts keys = sortKeys();
    RowStore store;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The key in column 1; a row without column 1 sorts as the empty text.
        if (i % 97 == 0)
            append(store, {{"id" + std::to_string(i)}, ""});
        else
            append(store, {{"id" + std::to_string(i), keys[i], "tail"}, ""});
    }
    Texts expected;
    for (int r = 0; r < store.rowCount(); ++r)
        expected.emplace_back(store.text(r, 1));
    for (bool descending : {false, true}) {
        Texts sorted = expected;
        std::sort(sorted.begin(), sorted.end(), bytewiseLess);
        if (descending)
            std::reverse(sorted.begin(), sorted.end());
        int asked = 0;
        ASSERT_TRUE(store.sortByColumn(1, descending, [&](double fraction) {
            EXPECT_GE(fraction, 0.0);
            EXPECT_LE(fraction, 1.0);
            ++asked;
            return true;
        }));
        EXPECT_GT(asked, 0);
        Texts got;
        for (int r = 0; r < store.rowCount(); ++r)
            got.emplace_back(store.text(r, 1));
        EXPECT_TRUE(got == sorted) << (descending ? "descending" : "ascending");
        // Each row keeps its own texts: the key goes with its id.
        for (int r = 0; r < store.rowCount(); ++r) {
            const size_t i = std::stoul(std::string(store.text(r, 0)).substr(2));
            EXPECT_EQ(store.identity(r), i);
            if (i % 97 != 0) {
                EXPECT_TRUE(store.text(r, 1) == keys[i]) << r;
            }
        }
    }
}

// Stopped at any of the places where it asks, a sort leaves the order as it
// was; let go on, it sorts.
TEST(RowStore, AStoppedSortLeavesTheOrder) {
    RowStore store;
    for (int i = 0; i < 70000; ++i)
        append(store, {{std::to_string((i * 7919) % 70000)}, ""});
    const std::uint64_t generation = store.generation();
    int places = 0;
    {
        RowStore counted;
        for (int i = 0; i < 70000; ++i)
            append(counted, {{std::to_string(i)}, ""});
        ASSERT_TRUE(counted.sortByColumn(0, false, [&](double) { return ++places > 0; }));
    }
    ASSERT_GT(places, 3);
    for (int stopAt = 1; stopAt <= places; ++stopAt) {
        int asked = 0;
        EXPECT_FALSE(store.sortByColumn(0, false, [&](double) { return ++asked < stopAt; }));
        for (int r = 0; r < store.rowCount(); r += 111)
            ASSERT_EQ(store.identity(r), static_cast<std::uint32_t>(r)) << "stopped at " << stopAt;
    }
    EXPECT_TRUE(store.sortByColumn(0, true, [](double) { return true; }));
    EXPECT_EQ(store.text(0, 0), "9999");       // bytewise: "9999" > "69999"
    EXPECT_EQ(store.generation(), generation); // a sort changes no text
}

// The other direction of the column the rows stand sorted by is their
// order turned round; a row appended since, or another column, sorts anew.
TEST(RowStore, TheOtherDirectionOfASortedColumnAndRowsAppendedSince) {
    RowStore store;
    for (const char* key : {"b", "d", "a", "c"})
        append(store, {{key, std::string("x") + key}, ""});
    auto column = [&](int col) {
        Texts texts;
        for (int r = 0; r < store.rowCount(); ++r)
            texts.emplace_back(store.text(r, col));
        return texts;
    };
    const auto always = [](double) { return true; };
    ASSERT_TRUE(store.sortByColumn(0, false, always));
    EXPECT_EQ(column(0), (Texts{"a", "b", "c", "d"}));
    ASSERT_TRUE(store.sortByColumn(0, true, always));
    EXPECT_EQ(column(0), (Texts{"d", "c", "b", "a"}));
    EXPECT_EQ(column(1), (Texts{"xd", "xc", "xb", "xa"}));
    EXPECT_FALSE(store.sortByColumn(0, false, [](double) { return false; }));
    EXPECT_EQ(column(0), (Texts{"d", "c", "b", "a"})); // stopped: as it was
    append(store, {{"bb", "xbb"}, ""});
    ASSERT_TRUE(store.sortByColumn(0, true, always));
    EXPECT_EQ(column(0), (Texts{"d", "c", "bb", "b", "a"}));
    ASSERT_TRUE(store.sortByColumn(1, false, always));
    EXPECT_EQ(column(0), (Texts{"a", "b", "bb", "c", "d"}));
}

} // namespace
