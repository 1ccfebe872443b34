// The texts of the history window, each once.
#include "history/HistoryTexts.h"

#include "ServerAddress.h"

// The labels are passed to openConnection: kLabelHistory for each read of a history, kLabelRestore
// for each restore.
const char* const kLabelHistory = "showHistory";
const char* const kLabelRestore = "restoreVersion";

// The path reaches the user only through maskedAddress, inside the command the administrator is
// told to run.
std::string noHistoryText(const std::string& path) {
    return "This database keeps no history of its changes.\n"
           "An administrator turns it on with:\n"
           "    rackbook-db history --enable " +
           rackbook::storage::maskedAddress(path) +
           "\nFrom then on every change of a record is kept, and shown here.";
}

std::string historyNotRead(const std::string& reason) {
    return "The history could not be read:\n" + reason;
}

// A holder of "of another bench" is also passed when the database refuses the write by a
// constraint, and then reads as "held by the record of another bench".
std::string placeHeldText(const std::string& key, const std::string& holder) {
    return "The place " + key + " is now held by the record " + holder +
           "; nothing was restored (move or delete that record first)";
}

std::string changedSinceReadText(const std::string& key) {
    return "The record " + key +
           " was changed by another bench after this window read it; nothing was restored. "
           "Its history is shown again as it is now.";
}

std::string restoreFailedText(const std::string& reason) {
    return "The version was not restored:\n" + reason;
}

std::string valueNotRestorable(const std::string& column, const std::string& value) {
    return "The version was not restored: the column " + column + " cannot take its value " +
           value + " any more.";
}

// With key "K7", when "W", fromDeletion false and wasDeleted true, the text is "Restored the
// record K7 as it was after its change at W UTC (it had been deleted)".
std::string restoredText(const std::string& key, const std::string& when, bool fromDeletion,
                         bool wasDeleted) {
    return "Restored the record " + key +
           (fromDeletion ? " as it was when it was deleted at "
                         : " as it was after its change at ") +
           when + " UTC" + (wasDeleted ? " (it had been deleted)" : "");
}
