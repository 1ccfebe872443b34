// The custom search's statement and rows.
#include "browse/Search.h"

#include "db/Statements.h"

namespace {

const ListingTexts kSearchTexts = {
    "Error SQLExecDirect()\nin search_cb()", "Error in the SELECT DISTINCT quary\nin search_cb()",
    "Error SQLFetch()\nin search_cb()\nThe list is incomplete: it shows only the records\nread "
    "before the error",
    "Error!\nThere is no column to search in\nin search_cb()"};

} // namespace

ListedRows readSearch(const std::string& path, const std::optional<std::string>& column,
                      const std::string& text, const std::vector<std::string>& columnNames,
                      const NewRow& newRow) {
    std::optional<std::string> statement;
    if (column)
        statement = searchStatement(*column, text);
    return readResultRows(path, kLabelSearch, statement, kSearchTexts, columnNames, newRow);
}
