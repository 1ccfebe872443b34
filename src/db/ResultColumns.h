// Running a statement and reading its result set as text: every value
// arrives whole, NULL told apart from the empty text.  Short values come
// through bound 256-byte buffers; a value that does not fit one (a long
// comment, a memo) is read whole with SQLGetData, in pieces.
#pragma once

#include "db/Odbc.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class DbConnection;

// SQLExecDirect with the text's length in bytes.
SQLRETURN executeStatement(SQLHSTMT statement, const std::string& text);

// The number of result columns; 0 also when the call itself fails.
int resultColumnCount(SQLHSTMT statement);

// How a result set's values are read.
enum class ValueReading {
    // Every column bound to a 256-byte buffer; a value longer than that is
    // read again, whole, with SQLGetData.  Needs a driver that serves
    // SQLGetData on bound columns (SQL_GD_BOUND).
    BoundThenWhole,
    // Nothing bound; every value read with SQLGetData, column after column,
    // which every driver serves.
    GetDataOnly,
};

// The reading the connection's driver allows (SQL_GETDATA_EXTENSIONS).
ValueReading valueReadingFor(const DbConnection& connection);

// How a fetch ended.
enum class FetchResult {
    Row,    // a row was read: its values are available
    End,    // no more rows (SQL_NO_DATA)
    Failed, // the fetch, or the reading of a value, failed: the rows so far
            // are all there are
};

// The result columns 1..count of a statement, ready for fetching.  The
// buffers stay where they are for the object's life, so it can be neither
// copied nor moved.
class ResultColumns {
public:
    static constexpr int kBufferSize = 256;

    ResultColumns(const DbConnection& connection, int count);
    ResultColumns(SQLHSTMT statement, int count, ValueReading reading);
    // Unbinds the buffers, so that a later statement on the same handle
    // cannot write into freed memory.
    ~ResultColumns();
    ResultColumns(const ResultColumns&) = delete;
    ResultColumns& operator=(const ResultColumns&) = delete;

    // Fetches the next row and reads its values.
    FetchResult fetch();

    int count() const { return static_cast<int>(indicators_.size()); }
    // `index` is 0-based: result column index + 1.
    bool isNull(int index) const;
    std::string text(int index) const; // the empty text for NULL
    // The same text without a copy; valid until the next fetch.  A value
    // that fit its buffer has its length in its indicator and its
    // terminator right behind it: it is read from there, in line, since a
    // listing reads every value so.
    std::string_view view(int index) const {
        const SQLLEN indicator = indicators_[index];
        if (indicator >= 0 && indicator < kBufferSize && isWhole_[index] == 0) {
            const char* data = buffers_[index].data();
            if (data[indicator] == '\0')
                return std::string_view(data, static_cast<size_t>(indicator));
        }
        return viewOtherwise(index);
    }

private:
    bool readWhole(int index);
    // view() of a NULL, of a value read whole, or of a value whose
    // indicator says nothing of its length.
    std::string_view viewOtherwise(int index) const;

    SQLHSTMT statement_;
    ValueReading reading_;
    std::vector<std::array<char, kBufferSize>> buffers_; // BoundThenWhole only
    std::vector<SQLLEN> indicators_;
    // The values read with SQLGetData in this row, and which columns they are.
    std::vector<std::string> whole_;
    std::vector<char> isWhole_;
    std::vector<int> wholeColumns_; // where isWhole_ is set (bound reading)
};

// The first 10 characters of a text (all of it when shorter): the date of a
// Date/Time value fetched as YYYY-MM-DD HH:MM:SS.
std::string datePart(const std::string& text);

// What follows the date in a Date/Time value fetched as text (" 14:30:00"
// of "2003-05-17 14:30:00") when it names a time of day other than
// midnight; the empty text otherwise.
std::string_view timeOfDayPart(std::string_view text);

// Index (0-based) of the "Dates_ID" entry among `columnNames`, or -1.
int dateColumnIndex(const std::vector<std::string>& columnNames);
