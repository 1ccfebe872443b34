// The texts of a record's history window and of its restore, each once, in
// HistoryTexts.cpp, as the user reads them.
#pragma once

#include <string>

extern const char* const kLabelHistory; // reading a record's history
extern const char* const kLabelRestore; // restoring a version

// The database keeps no history: how an administrator turns it on for the
// database at `path` (a server's password is not shown).
std::string noHistoryText(const std::string& path);
// The history or the record could not be read: why.
std::string historyNotRead(const std::string& reason);
// The restore was refused or failed; nothing was restored.
std::string placeHeldText(const std::string& key, const std::string& holder);
std::string changedSinceReadText(const std::string& key);
std::string restoreFailedText(const std::string& reason);
// A field of the version that the table's column cannot take.
std::string valueNotRestorable(const std::string& column, const std::string& value);
// What a restore reports: the version after the change at `when`, or, for a
// deletion, the record as it was deleted; `wasDeleted`: it had to be added.
std::string restoredText(const std::string& key, const std::string& when, bool fromDeletion,
                         bool wasDeleted);
