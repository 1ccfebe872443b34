// Statement execution and text fetching for the program's queries.
#include "db/ResultColumns.h"

#include "db/DbConnection.h"
#include "db/StockNames.h"

#include <algorithm>
#include <cstring>

namespace {

// The largest piece asked for at once when the driver cannot tell a
// value's length in advance.
constexpr SQLLEN kLargestPiece = 1 << 20;

// True when a bound buffer held only the start of its value: a length too
// long for it, or SQL_NO_TOTAL.  Seen unsigned, both negative indicators are
// beyond any length; SQL_NULL_DATA is then told apart.
bool cutShort(SQLLEN indicator) {
    return static_cast<SQLULEN>(indicator) >= ResultColumns::kBufferSize &&
           indicator != SQL_NULL_DATA;
}

} // namespace

SQLRETURN executeStatement(SQLHSTMT statement, const std::string& text) {
    return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                         static_cast<SQLINTEGER>(text.size()));
}

int resultColumnCount(SQLHSTMT statement) {
    SQLSMALLINT count = 0;
    if (!succeeded(SQLNumResultCols(statement, &count)))
        return 0;
    return count;
}

ValueReading valueReadingFor(const DbConnection& connection) {
    SQLUINTEGER extensions = 0;
    const SQLRETURN got = SQLGetInfo(connection.connection(), SQL_GETDATA_EXTENSIONS, &extensions,
                                     sizeof extensions, nullptr);
    return succeeded(got) && (extensions & SQL_GD_BOUND) != 0 ? ValueReading::BoundThenWhole
                                                              : ValueReading::GetDataOnly;
}

ResultColumns::ResultColumns(const DbConnection& connection, int count)
    : ResultColumns(connection.statement(), count, valueReadingFor(connection)) {}

ResultColumns::ResultColumns(SQLHSTMT statement, int count, ValueReading reading)
    : statement_(statement), reading_(reading), indicators_(count > 0 ? count : 0, 0),
      whole_(indicators_.size()), isWhole_(indicators_.size(), 0) {
    if (reading_ != ValueReading::BoundThenWhole)
        return;
    buffers_.resize(indicators_.size());
    for (size_t i = 0; i < buffers_.size(); ++i) {
        buffers_[i].fill('\0');
        SQLBindCol(statement_, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, buffers_[i].data(),
                   kBufferSize, &indicators_[i]);
    }
}

ResultColumns::~ResultColumns() {
    if (!buffers_.empty())
        SQLFreeStmt(statement_, SQL_UNBIND);
}

FetchResult ResultColumns::fetch() {
    const SQLRETURN fetched = SQLFetch(statement_);
    if (fetched == SQL_NO_DATA)
        return FetchResult::End;
    if (!succeeded(fetched))
        return FetchResult::Failed;
    const int columns = count();
    if (reading_ == ValueReading::GetDataOnly) {
        for (int i = 0; i < columns; ++i) {
            indicators_[i] = 0;
            isWhole_[i] = 1;
            if (!readWhole(i))
                return FetchResult::Failed;
        }
        return FetchResult::Row;
    }
    // Most values fit their buffer; only the longer ones are read again.
    // The columns read whole in the row before are the only flags to clear.
    for (int i : wholeColumns_)
        isWhole_[i] = 0;
    wholeColumns_.clear();
    // A value cut to its buffer makes the fetch return SQL_SUCCESS_WITH_INFO
    // (01004, string data right truncated): after SQL_SUCCESS every value is
    // whole, and the indicators need no look.
    if (fetched == SQL_SUCCESS)
        return FetchResult::Row;
    const SQLLEN* indicator = indicators_.data();
    for (int i = 0; i < columns; ++i) {
        if (!cutShort(indicator[i]))
            continue;
        isWhole_[i] = 1;
        wholeColumns_.push_back(i);
        if (!readWhole(i))
            return FetchResult::Failed;
    }
    return FetchResult::Row;
}

// Reads the value of column index + 1 of the current row into whole_[index]
// with SQLGetData, piece after piece: a piece that fills its room ends in a
// terminator that is not part of the value, and the indicator tells how much
// was left before the call (or SQL_NO_TOTAL).
bool ResultColumns::readWhole(int index) {
    std::string& value = whole_[index];
    size_t offset = 0;
    SQLLEN room = kBufferSize; // the next piece's bytes, terminator included
    for (;;) {
        value.resize(offset + static_cast<size_t>(room));
        SQLLEN left = 0;
        const SQLRETURN got = SQLGetData(statement_, static_cast<SQLUSMALLINT>(index + 1),
                                         SQL_C_CHAR, &value[offset], room, &left);
        if (got == SQL_NO_DATA) {
            value.resize(offset);
            return true;
        }
        if (!succeeded(got))
            return false;
        if (left == SQL_NULL_DATA) {
            value.clear();
            indicators_[index] = SQL_NULL_DATA;
            return true;
        }
        if (left != SQL_NO_TOTAL && left < room) {
            value.resize(offset + static_cast<size_t>(left));
            return true;
        }
        offset += static_cast<size_t>(room - 1);
        room = left == SQL_NO_TOTAL ? std::min(room * 2, kLargestPiece) : left - (room - 1) + 1;
    }
}

bool ResultColumns::isNull(int index) const {
    return indicators_[index] == SQL_NULL_DATA;
}

std::string ResultColumns::text(int index) const {
    return std::string(view(index));
}

std::string_view ResultColumns::viewOtherwise(int index) const {
    const SQLLEN indicator = indicators_[index];
    if (indicator == SQL_NULL_DATA)
        return std::string_view();
    if (isWhole_[index])
        return whole_[index];
    // A driver whose indicator does not say where the value ends: its
    // terminator is sought.
    const char* data = buffers_[index].data();
    return std::string_view(data, strnlen(data, kBufferSize));
}

std::string datePart(const std::string& text) {
    return text.substr(0, 10);
}

std::string_view timeOfDayPart(std::string_view text) {
    if (text.size() <= 10)
        return std::string_view();
    // The common case, a date alone at midnight, in one comparison.
    if (text.size() == 19 && text.compare(10, 9, " 00:00:00") == 0)
        return std::string_view();
    const std::string_view rest = text.substr(10);
    const bool pastMidnight =
        std::any_of(rest.begin(), rest.end(), [](char c) { return c >= '1' && c <= '9'; });
    return pastMidnight ? rest : std::string_view();
}

int dateColumnIndex(const std::vector<std::string>& columnNames) {
    for (size_t i = 0; i < columnNames.size(); ++i) {
        if (columnNames[i] == kDateColumn)
            return static_cast<int>(i);
    }
    return -1;
}
