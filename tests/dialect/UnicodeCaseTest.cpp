// The case-blind comparison of the driver's NOCASE collation: SQLite's own
// NOCASE on ASCII text (so the plain sqlite3 shell agrees with the driver on
// such files), case folding beyond it, and the case mappings of UCase/LCase.
#include "UnicodeCase.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using mdblite::text::compareNoCase;

int sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

struct Compared {
    const char* a;
    const char* b;
    int order; // -1, 0, 1
};

// clang-format off
const Compared kCompared[] = {
    {"R1_B2_P3", "r1_b2_p3", 0},
    {"K12", "k13", -1},
    {"abc", "ABCD", -1},
    {"", "", 0},
    {"", "a", -1},
    {"_", "A", -1},                 // as SQLite: A reads as a (0x61), after _ (0x5F)
    {"[", "a", -1},
    {"\xc3\x89mile", "\xc3\xa9MILE", 0},            // Émile, éMILE
    {"\xc3\xa9", "e", 1},                           // é is not e
    {"\xce\x94", "\xce\xb4", 0},                    // Δ, δ
    {"\xce\xa3", "\xcf\x82", 0},                    // Σ and final ς fold alike
    {"\xe2\x84\xaa", "k", 0},                       // Kelvin sign folds to k
    {"\xc3\x9f", "ss", 1},                          // ß stays ß (simple folding)
    {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "\xd0\xb8\xd0\x92\xd0\x90\xd0\x9d", 0}, // Иван
    {"a\xff", "A\xff", 0},                          // bytes that are not UTF-8 compare as they are
    {"a\xff", "a\xfe", 1},
};
// clang-format on

TEST(UnicodeCase, ComparesWithoutRegardToCase) {
    for (const Compared& c : kCompared) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(sign(compareNoCase(c.a, c.b)), c.order);
        EXPECT_EQ(sign(compareNoCase(c.b, c.a)), -c.order);
    }
}

// On ASCII texts the order is exactly SQLite's built-in NOCASE.
TEST(UnicodeCase, AgreesWithSqliteOnAscii) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (?1 > ?2 COLLATE NOCASE) - (?1 < ?2 COLLATE NOCASE)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    std::mt19937 random(12);
    const std::string alphabet = "aAbBzZ09_[]@` -~\x7f";
    auto text = [&] {
        std::string s(random() % 6, ' ');
        for (char& c : s)
            c = alphabet[random() % alphabet.size()];
        return s;
    };
    for (int i = 0; i < 5000; ++i) {
        std::string a = text(), b = text();
        sqlite3_bind_text(statement, 1, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_EQ(sign(compareNoCase(a, b)), sqlite3_column_int(statement, 0))
            << "'" << a << "' / '" << b << "'";
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// A collation must order consistently: sorting, then checking every
// neighbour and every pair of a mixed set.
TEST(UnicodeCase, OrdersConsistently) {
    std::vector<std::string> texts = {"\xc3\x89mile",
                                      "emile",
                                      "Zebra",
                                      "\xc3\xa9mile",
                                      "zebra",
                                      "\xce\xa3",
                                      "\xcf\x83",
                                      "\xce\xbf",
                                      "a\xff",
                                      "A",
                                      "",
                                      "\xe2\x84\xaa",
                                      "K",
                                      "\xc3\x9f",
                                      "SS",
                                      "ss"};
    std::sort(texts.begin(), texts.end(),
              [](const std::string& x, const std::string& y) { return compareNoCase(x, y) < 0; });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = 0; j < texts.size(); ++j) {
            int c = sign(compareNoCase(texts[i], texts[j]));
            if (i < j) {
                EXPECT_LE(c, 0) << texts[i] << " / " << texts[j];
            }
            EXPECT_EQ(c, -sign(compareNoCase(texts[j], texts[i])));
        }
    }
}

TEST(UnicodeCase, MapsCaseCharacterByCharacter) {
    EXPECT_EQ(mdblite::text::toUpper("\xc3\xa9mile k12 \xce\xb4"), "\xc3\x89MILE K12 \xce\x94");
    EXPECT_EQ(mdblite::text::toLower("\xc3\x89MILE K12 \xce\x94"), "\xc3\xa9mile k12 \xce\xb4");
    EXPECT_EQ(mdblite::text::toUpper("stra\xc3\x9f"
                                     "e"),
              "STRA\xc3\x9f"
              "E"); // ß has no one-letter capital
    EXPECT_EQ(mdblite::text::toUpper("a\xff"), "A\xff");
    EXPECT_EQ(mdblite::text::characterCount("\xc3\x89mile"), 5u);
    EXPECT_EQ(mdblite::text::characterCount("a\xff"
                                            "b"),
              3u);
}

} // namespace
