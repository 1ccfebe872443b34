// Reading records as stored values.
#include "db/StoredRows.h"

#include "db/Diagnostic.h"
#include "db/Query.h"
#include "db/ResultDescription.h"

// The names and kinds are copied into the record. A row past the end gives an empty values vector,
// so the record then has names and kinds but no values.
StoredRecord StoredRows::record(std::size_t row) const {
    return StoredRecord{names, kinds, row < rows.size() ? rows[row] : std::vector<StoredValue>()};
}

std::optional<std::string> readStoredRows(const DbConnection& connection, const std::string& text,
                                          StoredRows& rows) {
    Query query(connection, text);
    // When the statement fails, `rows` is left as it was and the statement's diagnostic message is
    // returned.
    if (!query.executed())
        return statementDiagnostic(query.statement()).message;
    const int columns = query.columnCount();
    ResultDescription description = describeResult(query.statement(), columns);
    // Names and kinds are set before any row is read. Rows read here are appended behind any
    // already in `rows.rows`.
    rows.names = std::move(description.names);
    rows.kinds = std::move(description.kinds);
    const QueryEnd end = query.readRows(columns, [&](const ResultColumns& row) {
        std::vector<StoredValue> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i)
            values.push_back(row.isNull(i) ? StoredValue{} : StoredValue::of(row.text(i)));
        rows.rows.push_back(std::move(values));
        return true;
    });
    // The names, kinds and rows read before the failure stay in `rows`.
    if (end == QueryEnd::FetchFailed)
        return std::string("the rows stopped early");
    return std::nullopt;
}
