// Every text the program shows in an alert or asks in a question, and how
// the composed ones are put together.  Each text stands once, in
// AlertTexts.cpp, exactly as the user reads it: grep there for the words on
// the screen.  The names below say when a text is shown; the data steps
// return these texts as their outcome and the window shows them.
#pragma once

#include <string>
#include <vector>

enum class OpenStep;

// ---- the operations, as they name themselves in their alerts -------------
extern const char* const kLabelColumnNames; // column discovery
extern const char* const kLabelSelectors;   // selector population
extern const char* const kLabelListing;     // the filtered listing
extern const char* const kLabelSearch;      // the custom search
extern const char* const kLabelSave;        // the save and the delete

// ---- opening a connection -------------------------------------------------
// The user's name for the call of a step.
std::string stepText(OpenStep step);
// The alert of a failed step: its text, then the operation's label.
std::string stepFailureText(OpenStep step, const std::string& label);

// ---- column discovery -----------------------------------------------------
extern const char* const kColumnsFailed;     // SQLColumns failed
extern const char* const kColumnsIncomplete; // the list stopped early

// ---- selector population --------------------------------------------------
extern const char* const kDistinctFailed;    // a SELECT DISTINCT fails to execute
extern const char* const kDistinctNoColumns; // a SELECT DISTINCT gives no column
// A selector's values stopped early.
std::string distinctIncomplete(const std::string& column);

// ---- the date range (selector population and the save) --------------------
struct DateBoundTexts {
    const char* minFailed;    // the MIN query fails to execute
    const char* minNoColumns; // the MIN query reports no result column
    const char* maxFailed;
    const char* maxNoColumns;
};
extern const DateBoundTexts kSelectorDateTexts;
extern const DateBoundTexts kSaveDateTexts;

// ---- the filtered listing and the custom search ---------------------------
struct ListingTexts {
    const char* executeFailed;
    const char* noColumns;
    const char* fetchFailed; // the rows stopped early: the list is incomplete
    const char* noStatement; // there was nothing to run
};
extern const ListingTexts kListingTexts;
extern const ListingTexts kSearchTexts;

// ---- the checks before a save ---------------------------------------------
extern const char* const kSlashMessage;
extern const char* const kApostropheMessage;
extern const char* const kYearMessage;
extern const char* const kMonthMessage;
extern const char* const kDayMessage;
extern const char* const kDateFormMessage;
extern const char* const kNoDateColumnMessage;  // the table has no Dates_ID
extern const char* const kTooFewColumnsMessage; // fewer than four columns
// A place column is empty: names columns 1, 2 and 3.
std::string placeMissingMessage(const std::vector<std::string>& columnNames);
// The record is wider than the edit row's grid of `gridColumns`.
std::string tooManyColumnsMessage(int columns, int gridColumns);

// ---- the save -------------------------------------------------------------
extern const char* const kOccupancyFailed;   // the occupancy query fails (or its rows)
extern const char* const kNoColumnsOccupied; // the occupancy query gives no column
extern const char* const kPlaceTaken;        // another record holds the place
extern const char* const kWriteFailed;       // the UPDATE, INSERT or DELETE fails
// The table's column count differs from the edit row's.
std::string columnCountMismatch(int databaseColumns, int rowColumns);
// The record an UPDATE was meant for is gone.
std::string recordGone(const std::string& key);

// ---- the delete -----------------------------------------------------------
extern const char* const kNewItemNotDeleted; // the edit row has no key
extern const char* const kColumnsUnknown;    // no column list to name the key
// The question before a delete, and its two buttons (first and third).
std::string deleteQuestion(const std::string& key);
extern const char* const kDeleteCancel;
extern const char* const kDeleteOk;

// ---- another bench's change -----------------------------------------------
// A save found its record deleted on another bench: the question and its
// three buttons (first: Escape's; second: Return's).
std::string recordDeletedQuestion(const std::string& key);
extern const char* const kDeletedBack;
extern const char* const kDeletedSaveAsNew;
extern const char* const kDeletedDrop;
// The conflict window: its title, the lines above the fields (a save's or a
// delete's, the record at its place or moved), the column heads, what a
// field came to, the picks and the buttons.
extern const char* const kConflictTitle;
std::string conflictIntro(bool deleting, const std::string& loadedKey, const std::string& nowKey);
extern const char* const kFieldHead;
extern const char* const kLoadedHead;
extern const char* const kNowHead;
extern const char* const kTypedHead;
extern const char* const kMergedHead;
extern const char* const kKeptMine;
extern const char* const kTakenTheirs;
extern const char* const kChangedAlike;
extern const char* const kPickMine;
extern const char* const kPickTheirs;
extern const char* const kSaveMerged;
extern const char* const kDeleteAnyway;
extern const char* const kTakeTheirs;
extern const char* const kBackToEditing;
// The notice in the Tools frame that the list is older than the database.
extern const char* const kChangedElsewhereNotice;
