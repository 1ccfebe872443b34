// The filtered listing's statement and rows.
#include "browse/Listing.h"

namespace {

const char* const kExecuteFailed = "Error SQLExecDirect()\nin checkState()";

const ListingTexts kListingTexts = {
    kExecuteFailed, "Error in the SELECT DISTINCT quary\nin checkState()",
    "Error SQLFetch()\nin checkState()\nThe list is incomplete: it shows only the records\nread "
    "before the error",
    // A date text that would break out of its literal is refused as the
    // database refuses any text that is no date.
    kExecuteFailed};

} // namespace

ListedRows readListing(const std::string& path, const std::vector<FilterTerm>& terms,
                       const std::string& startDate, const std::string& endDate,
                       const std::vector<std::string>& columnNames, const NewRow& newRow) {
    return readResultRows(path, kLabelListing, listingStatement(terms, startDate, endDate),
                          kListingTexts, columnNames, newRow);
}
