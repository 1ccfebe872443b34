// The texts of the program's alerts and questions, each once, grouped by
// the operation that shows them.
#include "db/AlertTexts.h"

#include "db/DbConnection.h"

// ---- the operations, as they name themselves in their alerts -------------
const char* const kLabelColumnNames = "set_column_names";
const char* const kLabelSelectors = "set_selectors";
const char* const kLabelListing = "checkState";
const char* const kLabelSearch = "search_cb";
const char* const kLabelSave = "update fcn";

// ---- opening a connection -------------------------------------------------
std::string stepText(OpenStep step) {
    switch (step) {
    case OpenStep::Environment:
        return "SQLAllocHandle(environment)";
    case OpenStep::OdbcVersion:
        return "SQLSetEnvAttr()";
    case OpenStep::ConnectionHandle:
        return "SQLAllocHandle(connection)";
    case OpenStep::Connect:
        return "SQLDriverConnect(connection to the database)";
    case OpenStep::StatementHandle:
        return "SQLAllocHandle(Allocation of a statement handle)";
    }
    return "";
}

std::string stepFailureText(OpenStep step, const std::string& label) {
    // The save's and the delete's step 3 lacks the word "Error".
    if (step == OpenStep::ConnectionHandle && label == kLabelSave)
        return stepText(step) + " \n, in the " + label;
    return stepText(step) + " \nError, in the " + label;
}

// ---- column discovery -----------------------------------------------------
const char* const kColumnsFailed =
    "SQLColumns(Retrieve a list of columns in the StockTable) \nError, in the set_column_names";
const char* const kColumnsIncomplete =
    "Error SQLFetch()\nin the set_column_names\nThe list of columns in the StockTable is "
    "incomplete:\nit holds only the columns read before the error";

// ---- selector population --------------------------------------------------
const char* const kDistinctFailed = "Error SQLExecDirect()\nin SELECT DISTINCT";
const char* const kDistinctNoColumns = "Error in the SELECT DISTINCT quary\n";

std::string distinctIncomplete(const std::string& column) {
    return "Error SQLFetch()\nin SELECT DISTINCT\nThe list of " + column +
           " values is incomplete: it offers only\nthe values read before the error";
}

// ---- the date range (selector population and the save) --------------------
namespace {
const char* const kMaxFailed = "Error SQLExecDirect(), setting the MaxDates\n";
const char* const kMaxNoColumns =
    "SQLExecDirect(), setting the MaxDates\nSQLNumResultCols function";
} // namespace

const DateBoundTexts kSelectorDateTexts = {
    "Error SQLExecDirect(), setting the MinDates\n",
    "SQLExecDirect(), setting the MinDates\nSQLNumResultCols function",
    kMaxFailed,
    kMaxNoColumns,
};
const DateBoundTexts kSaveDateTexts = {
    "Error SQLExecDirect(), setting the MinDates\nin update fcn",
    "SQLExecDirect(), setting the MinDates\nin update fcn",
    kMaxFailed,
    kMaxNoColumns,
};

// ---- the filtered listing and the custom search ---------------------------
namespace {
const char* const kListingExecuteFailed = "Error SQLExecDirect()\nin checkState()";
} // namespace

const ListingTexts kListingTexts = {
    kListingExecuteFailed,
    "Error in the SELECT DISTINCT quary\nin checkState()",
    "Error SQLFetch()\nin checkState()\nThe list is incomplete: it shows only the records\nread "
    "before the error",
    // A date text that would break out of its literal: refused as the
    // database refuses any text that is no date.
    kListingExecuteFailed,
};
const ListingTexts kSearchTexts = {
    "Error SQLExecDirect()\nin search_cb()",
    "Error in the SELECT DISTINCT quary\nin search_cb()",
    "Error SQLFetch()\nin search_cb()\nThe list is incomplete: it shows only the records\nread "
    "before the error",
    "Error!\nThere is no column to search in\nin search_cb()",
};

// ---- the checks before a save ---------------------------------------------
const char* const kSlashMessage = "Error!\nPlease don't use '/'-slashes";
const char* const kApostropheMessage = "Error!\nPlease don't use ' -apostrophe";
const char* const kYearMessage =
    "Error!\nPlease check Year (1800-2500) in the Dates_ID field\nFormat: YYYY-MM-DD";
const char* const kMonthMessage =
    "Error!\nPlease check Month in the Dates_ID field\nFormat: YYYY-MM-DD";
const char* const kDayMessage =
    "Error!\nPlease check Day in the Dates_ID field\nFormat: YYYY-MM-DD";
const char* const kDateFormMessage = "Error!\nPlease check the Dates_ID field\nFormat: YYYY-MM-DD";
const char* const kNoDateColumnMessage =
    "Error!\nThe table has no Dates_ID column,\nso the record can not be saved";
const char* const kTooFewColumnsMessage =
    "Error!\nThe table needs at least four columns\n(Index_ID and three place columns),\nso the "
    "record can not be saved";

std::string placeMissingMessage(const std::vector<std::string>& columnNames) {
    std::string names;
    for (size_t c = 1; c <= 3; ++c) {
        if (c > 1)
            names += ", ";
        if (c < columnNames.size())
            names += columnNames[c];
    }
    return "Error!\nPlease fill all three first fields \n(" + names + ")!";
}

std::string tooManyColumnsMessage(int columns, int gridColumns) {
    return "Error!\nStockTable has " + std::to_string(columns) +
           " columns, but the edit row holds at most " + std::to_string(gridColumns) +
           ":\nthe columns beyond them would be written empty.\nNothing was saved";
}

// ---- the save -------------------------------------------------------------
const char* const kOccupancyFailed = "Error SQLExecDirect()\n,in the update fcn";
const char* const kNoColumnsOccupied = "Error!\nthis place is already occupied!";
const char* const kPlaceTaken = "Error!\nThis field is already occupied";
const char* const kWriteFailed = "Error SQLExecDirect()\n,in the update fcn 2";

std::string columnCountMismatch(int databaseColumns, int rowColumns) {
    return "Error!\nThe database reports " + std::to_string(databaseColumns) +
           " columns in StockTable,\nbut the edit row has " + std::to_string(rowColumns) +
           ".\nNothing was saved; please open the database again";
}

std::string recordGone(const std::string& key) {
    return "Error!\nThe record " + key +
           " no longer exists in the database\n(another program removed it).\nNothing was saved";
}

// ---- the delete -----------------------------------------------------------
const char* const kNewItemNotDeleted = "Error!\nThis is a new item, and can not be deleted";
const char* const kColumnsUnknown =
    "Error!\nThe columns of StockTable are not known;\nplease open the database again";

std::string deleteQuestion(const std::string& key) {
    return "You are about to delete a record:\n" + key + "\n\nAre you sure?";
}
const char* const kDeleteCancel = "Cancel";
const char* const kDeleteOk = "OK";

// ---- another bench's change -----------------------------------------------
std::string recordDeletedQuestion(const std::string& key) {
    return "The record " + key +
           " was deleted on another bench\nwhile you were editing it.\n\nSave your edit again as "
           "a new record, or drop it?";
}
const char* const kDeletedBack = "Back to editing";
const char* const kDeletedDrop = "Drop the edit";
const char* const kDeletedSaveAsNew = "Save as new";

const char* const kConflictTitle = "Changed on another bench";

std::string conflictIntro(bool deleting, const std::string& loadedKey, const std::string& nowKey) {
    std::string text =
        loadedKey == nowKey
            ? "The record " + loadedKey + " was changed on another bench since you loaded it."
            : "The record " + loadedKey + " was moved on another bench: it is now at " + nowKey +
                  ".";
    if (deleting)
        return text + "\nNothing was deleted. Delete it as it is now, load it as it is now, "
                      "or go back.";
    return text + "\nFields changed on one side only are merged; for a field changed on both "
                  "sides,\npick yours or theirs. Nothing is written until you choose.";
}

const char* const kFieldHead = "Field";
const char* const kLoadedHead = "Loaded here";
const char* const kNowHead = "Now in the database";
const char* const kTypedHead = "Typed here";
const char* const kMergedHead = "Saved";
const char* const kKeptMine = "yours";
const char* const kTakenTheirs = "theirs";
const char* const kChangedAlike = "alike";
const char* const kPickMine = "yours";
const char* const kPickTheirs = "theirs";
const char* const kSaveMerged = "Save merged";
const char* const kDeleteAnyway = "Delete anyway";
const char* const kTakeTheirs = "Take theirs";
const char* const kBackToEditing = "Back to editing";

const char* const kChangedElsewhereNotice = "Changed on another bench \xE2\x80\x94 list again";
