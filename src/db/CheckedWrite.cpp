// The catalogue's column kinds and the checked write; see CheckedWrite.h.
#include "db/CheckedWrite.h"

#include "db/ResultColumns.h"
#include "db/StockNames.h"

#include <cstring>

namespace {

// SQLColumns' columns: the name's ordinal position and the SQL type.
constexpr SQLUSMALLINT kDataTypeColumn = 5;
constexpr SQLUSMALLINT kOrdinalColumn = 17;

// A text parameter longer than this goes as a long text, as Access wants a
// value beyond a TEXT column's 255 characters.
constexpr size_t kShortTextLength = 255;

// The parameters bound on a statement handle for as long as it lives: their
// lengths stay where the driver reads them at execution.
class BoundTexts {
public:
    BoundTexts(SQLHSTMT statement, const std::vector<std::string>& texts)
        : statement_(statement), lengths_(texts.size()) {
        for (size_t i = 0; i < texts.size(); ++i) {
            lengths_[i] = static_cast<SQLLEN>(texts[i].size());
            const SQLSMALLINT sqlType =
                texts[i].size() > kShortTextLength ? SQL_LONGVARCHAR : SQL_VARCHAR;
            const SQLULEN size = texts[i].empty() ? 1 : texts[i].size();
            // The driver only reads the value; ODBC's buffer is not const.
            auto* value = const_cast<char*>(texts[i].data());
            ok_ = ok_ && succeeded(SQLBindParameter(statement_, static_cast<SQLUSMALLINT>(i + 1),
                                                    SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, size, 0,
                                                    value, lengths_[i], &lengths_[i]));
        }
    }
    ~BoundTexts() { SQLFreeStmt(statement_, SQL_RESET_PARAMS); }
    BoundTexts(const BoundTexts&) = delete;
    BoundTexts& operator=(const BoundTexts&) = delete;

    bool ok() const { return ok_; }

private:
    SQLHSTMT statement_;
    std::vector<SQLLEN> lengths_;
    bool ok_ = true;
};

} // namespace

std::vector<ColumnKind> readColumnKinds(const DbConnection& connection) {
    SQLHSTMT statement = connection.statement();
    SQLCHAR table[sizeof kStockTable];
    std::memcpy(table, kStockTable, sizeof kStockTable);
    if (!succeeded(SQLColumns(statement, nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0)))
        return {};
    std::vector<ColumnKind> kinds;
    SQLSMALLINT dataType = 0;
    SQLINTEGER ordinal = 0;
    SQLLEN typeIndicator = 0;
    SQLLEN ordinalIndicator = 0;
    SQLBindCol(statement, kDataTypeColumn, SQL_C_SSHORT, &dataType, 0, &typeIndicator);
    SQLBindCol(statement, kOrdinalColumn, SQL_C_SLONG, &ordinal, 0, &ordinalIndicator);
    bool inOrder = true;
    SQLRETURN fetched;
    while (succeeded(fetched = SQLFetch(statement))) {
        inOrder = inOrder && ordinal == static_cast<SQLINTEGER>(kinds.size() + 1);
        kinds.push_back(columnKindOfSqlType(typeIndicator == SQL_NULL_DATA ? 0 : dataType));
    }
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLFreeStmt(statement, SQL_CLOSE);
    // Columns in another order, or a list cut short, say nothing sure.
    if (fetched != SQL_NO_DATA || !inOrder)
        return {};
    return kinds;
}

WriteEnd runCheckedWrite(const DbConnection& connection, const std::string& statement,
                         const std::vector<std::string>& parameters, Diagnostic* why) {
    SQLHSTMT handle = connection.statement();
    // Read while the failed call's diagnostics are still on the handle: the
    // next call on it (the parameters' unbinding among them) clears them.
    const auto failed = [&] {
        if (why != nullptr)
            *why = Diagnostic{statementDiagnostic(handle).state,
                              driverReason(SQL_HANDLE_STMT, handle)};
        return WriteEnd::Failed;
    };
    const BoundTexts bound(handle, parameters);
    if (!bound.ok())
        return failed();
    const SQLRETURN executed = executeStatement(handle, statement);
    // A compliant driver answers a searched UPDATE or DELETE that matched
    // nothing with SQL_NO_DATA.
    if (executed == SQL_NO_DATA)
        return WriteEnd::NoMatch;
    if (!succeeded(executed))
        return failed();
    SQLLEN changed = -1;
    SQLRowCount(handle, &changed);
    SQLFreeStmt(handle, SQL_CLOSE);
    return changed == 0 ? WriteEnd::NoMatch : WriteEnd::Written;
}

CheckedWriter::CheckedWriter(const DbConnection& connection)
    : connection_(connection), kinds_(readColumnKinds(connection)) {}

WriteEnd CheckedWriter::write(const std::string& statement, const std::vector<std::string>& names,
                              const std::vector<std::string>& values, Diagnostic* why) const {
    const RecordCondition check = recordCondition(names, kinds_, values);
    return runCheckedWrite(connection_, withCondition(statement, check), check.parameters, why);
}

WriteEnd CheckedWriter::write(const std::string& statement, const StoredRecord& asRead,
                              Diagnostic* why) const {
    std::vector<std::string> shown;
    shown.reserve(asRead.values.size());
    for (const StoredValue& value : asRead.values)
        shown.push_back(value.null ? std::string() : value.text);
    return write(statement, asRead.names, shown, why);
}

WriteEnd writeIfUnchanged(const DbConnection& connection, const std::string& statement,
                          const std::vector<std::string>& names,
                          const std::vector<std::string>& values, Diagnostic* why) {
    return CheckedWriter(connection).write(statement, names, values, why);
}
