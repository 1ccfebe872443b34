// Texts across the driver manager stay whole: written through a parameter,
// narrow or wide, a text is stored as it was; read into a 256-byte bound buffer it is cut with
// 01004 and its full length; read with SQLGetData in pieces it comes back
// whole, also at 64 000 characters and more and with multi-byte characters
// (SQL_C_CHAR counts bytes, SQL_C_WCHAR UTF-16 units); on a file and on a
// server database alike.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace drivertest;

namespace {

std::string repeated(const std::string& unit, size_t times) {
    std::string text;
    text.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// A text of at least `characters` characters cycling through 1-, 2-, 3- and
// 4-byte UTF-8 characters.
std::string mixedText(size_t characters) {
    const char* units[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}; // a é € 😀
    std::string text;
    for (size_t i = 0; i < characters; ++i)
        text += units[i % 4];
    return text;
}

// UTF-16 of a valid UTF-8 text, as the test expects wide reads to give it.
std::u16string utf16Of(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

struct TextCase {
    const char* name;
    std::string text;
};

std::vector<TextCase> longTexts() {
    return {{"64000 ASCII characters", std::string(64000, 'x')},
            {"100003 ASCII characters", mixedText(1) + std::string(100002, 'y')},
            {"64000 two-byte characters", repeated("\xC3\xA9", 64000)},
            {"70000 characters of 1 to 4 bytes", mixedText(70000)}};
}

class TextTransfer : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { ASSERT_EQ(connection.open(db.location()), SQL_SUCCESS); }

    // Stores `text` in the record's Comments through a bound parameter, as a
    // client writes a long text, and checks the database holds it byte for byte.
    void store(const std::string& text) {
        Statement statement(connection);
        std::string sql = "UPDATE StockTable SET Comments = ? WHERE Index_ID = '1_A_1'";
        ASSERT_EQ(SQLPrepare(statement.handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
                  SQL_SUCCESS);
        std::string value = text;
        SQLLEN length = static_cast<SQLLEN>(value.size());
        ASSERT_EQ(SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR,
                                   SQL_LONGVARCHAR, value.size(), 0, value.data(),
                                   static_cast<SQLLEN>(value.size()), &length),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLExecute(statement.handle()), SQL_SUCCESS);
        ASSERT_EQ(db.query("SELECT \"Comments\" FROM \"StockTable\" WHERE \"Index_ID\" = '1_A_1'"),
                  (Rows{{text}}));
    }

    // Runs the query of the record's Comments on `statement`.
    void selectComments(Statement& statement) {
        ASSERT_EQ(statement.execute("SELECT Comments FROM StockTable WHERE Index_ID = '1_A_1'"),
                  SQL_SUCCESS);
    }

    StockDatabase db{GetParam(), {stockRow("1", "A", "1", "2008-12-21 00:00:00")}};
    Connection connection;
};

// A wide parameter (UTF-16, surrogate pairs for characters past U+FFFF) is
// stored as its UTF-8, character for character.
TEST_P(TextTransfer, AWideParameterIsStoredAsItsUtf8) {
    for (const std::string& text :
         {std::string("plain"), mixedText(9), repeated("\xF0\x9F\xA7\xAA", 3),
          std::string("\xEF\xBF\xBF\xC2\x80\x7F")}) {
        SCOPED_TRACE(text);
        const std::u16string wide = utf16Of(text);
        std::vector<SQLWCHAR> value(wide.begin(), wide.end());
        SQLLEN length = static_cast<SQLLEN>(value.size() * sizeof(SQLWCHAR));
        Statement statement(connection);
        std::string sql = "UPDATE StockTable SET Comments = ? WHERE Index_ID = '1_A_1'";
        ASSERT_EQ(SQLPrepare(statement.handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                   SQL_WLONGVARCHAR, value.size(), 0, value.data(), length,
                                   &length),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLExecute(statement.handle()), SQL_SUCCESS);
        EXPECT_EQ(db.query("SELECT \"Comments\" FROM \"StockTable\" WHERE \"Index_ID\" = '1_A_1'"),
                  (Rows{{text}}));
    }
}

// SQL_C_CHAR cuts by bytes, as ODBC defines it: the buffer gets the first 255
// bytes even when they end inside a character, so a client that joins pieces
// or reads on with SQLGetData loses nothing.
TEST_P(TextTransfer, TextInA256ByteBoundBufferIsCutWithItsFullLength) {
    const struct {
        const char* name;
        std::string text;
        size_t kept; // bytes in the buffer
    } cases[] = {
        {"255 bytes fit", std::string(255, 'a'), 255},
        {"256 bytes", std::string(256, 'b'), 255},
        {"64000 characters", std::string(64000, 'c'), 255},
        {"255 bytes with two-byte characters fit", "x" + repeated("\xC3\xA9", 127), 255},
        {"two-byte characters, cut inside the 128th", repeated("\xC3\xA9", 128), 255},
        {"four-byte characters, cut inside the 64th", repeated("\xF0\x9F\x98\x80", 64), 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.text);
        Statement statement(connection);
        selectComments(statement);
        char buffer[256];
        std::memset(buffer, '#', sizeof buffer);
        SQLLEN indicator = 0;
        ASSERT_EQ(SQLBindCol(statement.handle(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator),
                  SQL_SUCCESS);
        const bool cut = c.text.size() > c.kept;
        EXPECT_EQ(SQLFetch(statement.handle()), cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS);
        EXPECT_EQ(indicator, static_cast<SQLLEN>(c.text.size()));
        EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), c.text.substr(0, c.kept));
        const auto diags = statement.diagnostics();
        if (cut) {
            ASSERT_EQ(diags.size(), 1u);
            EXPECT_EQ(diags[0].state, "01004");
        } else {
            EXPECT_TRUE(diags.empty());
        }
        EXPECT_EQ(SQLFetch(statement.handle()), SQL_NO_DATA);
    }
}

// Pieces of 999 bytes: cuts fall inside two-, three- and four-byte characters.
TEST_P(TextTransfer, LongTextsComeBackWholeFromGetDataInPieces) {
    for (const TextCase& c : longTexts()) {
        SCOPED_TRACE(c.name);
        store(c.text);
        Statement statement(connection);
        selectComments(statement);
        ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
        std::string whole;
        char piece[1000];
        SQLLEN indicator = 0;
        SQLRETURN rc;
        while ((rc = SQLGetData(statement.handle(), 1, SQL_C_CHAR, piece, sizeof piece,
                                &indicator)) != SQL_NO_DATA) {
            // Each piece reports what is left of the text, itself included.
            ASSERT_EQ(indicator, static_cast<SQLLEN>(c.text.size() - whole.size()));
            const size_t length = strnlen(piece, sizeof piece);
            if (rc == SQL_SUCCESS_WITH_INFO) {
                EXPECT_EQ(length, sizeof piece - 1);
                EXPECT_EQ(statement.diagnostics().at(0).state, "01004");
            } else {
                ASSERT_EQ(rc, SQL_SUCCESS);
                EXPECT_EQ(length, static_cast<size_t>(indicator));
            }
            whole.append(piece, length);
        }
        EXPECT_EQ(whole.size(), c.text.size());
        EXPECT_TRUE(whole == c.text);
    }
}

TEST_P(TextTransfer, LongTextsComeBackWholeAsWideTextInPieces) {
    for (const TextCase& c : longTexts()) {
        SCOPED_TRACE(c.name);
        store(c.text);
        const std::u16string expected = utf16Of(c.text);
        Statement statement(connection);
        selectComments(statement);
        ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
        std::u16string whole;
        SQLWCHAR piece[500];
        SQLLEN indicator = 0;
        SQLRETURN rc;
        while ((rc = SQLGetData(statement.handle(), 1, SQL_C_WCHAR, piece, sizeof piece,
                                &indicator)) != SQL_NO_DATA) {
            ASSERT_TRUE(SQL_SUCCEEDED(rc));
            ASSERT_EQ(indicator,
                      static_cast<SQLLEN>((expected.size() - whole.size()) * sizeof(SQLWCHAR)));
            const size_t units = rc == SQL_SUCCESS_WITH_INFO ? 499 : indicator / sizeof(SQLWCHAR);
            EXPECT_EQ(piece[units], 0) << "each piece ends with a wide NUL";
            whole.append(reinterpret_cast<const char16_t*>(piece), units);
        }
        EXPECT_EQ(whole.size(), expected.size());
        EXPECT_TRUE(whole == expected);
    }
}

// A wide buffer of 256 bytes holds 127 UTF-16 units and the NUL; the
// indicator gives the whole text's length in bytes of UTF-16.
TEST_P(TextTransfer, WideTextInA256ByteBoundBufferIsCutWithItsFullLength) {
    const std::string text = mixedText(300);
    store(text);
    const std::u16string expected = utf16Of(text);
    Statement statement(connection);
    selectComments(statement);
    SQLWCHAR buffer[128];
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLBindCol(statement.handle(), 1, SQL_C_WCHAR, buffer, sizeof buffer, &indicator),
              SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(indicator, static_cast<SQLLEN>(expected.size() * sizeof(SQLWCHAR)));
    EXPECT_TRUE(std::u16string(reinterpret_cast<const char16_t*>(buffer), 127) ==
                expected.substr(0, 127));
    EXPECT_EQ(buffer[127], 0);
    EXPECT_EQ(statement.diagnostics().at(0).state, "01004");
}

INSTANTIATE_TEST_SUITE_P(Driver, TextTransfer, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return std::string(backendName(info.param)); });

} // namespace
