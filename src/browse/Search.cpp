// The custom search's statement and rows.
#include "browse/Search.h"

#include "db/Statements.h"

ListedRows readSearch(const std::string& path, const std::optional<std::string>& column,
                      const std::string& text, const std::vector<std::string>& columnNames,
                      const RowSink& takeRow, ListingStop* stop) {
    std::optional<std::string> statement;
    if (column)
        statement = searchStatement(*column, text);
    return readResultRows(path, kLabelSearch, statement, kSearchTexts, columnNames, takeRow, stop);
}
