// Reading a record's history and restoring one of its versions through ODBC.
#include "history/RecordHistory.h"

#include "db/CheckedWrite.h"
#include "db/Diagnostic.h"
#include "db/Query.h"
#include "db/ResultColumns.h"
#include "db/SqlText.h"
#include "db/StockNames.h"
#include "history/HistoryTexts.h"

#include <cctype>

namespace {

constexpr char kHistoryTable[] = "StockHistory";
constexpr char kIdColumn[] = "History_ID";

// Compares ASCII letters without regard to case, so "changedat" matches "ChangedAt"; names of
// different length never match.
bool sameColumn(const std::string& a, const char* b) {
    const std::string other = b;
    if (a.size() != other.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

// The entries of StockHistory as read, its columns found by name (a server
// keeps one more, the role).
std::vector<HistoryChange> changesOf(const StoredRows& rows) {
    // Gives the index of the column named `name`, or -1 when the result has no such column, as
    // when a database keeps no ServerRole.
    const auto column = [&](const char* name) {
        for (std::size_t i = 0; i < rows.names.size(); ++i)
            if (sameColumn(rows.names[i], name))
                return static_cast<int>(i);
        return -1;
    };
    const int when = column("ChangedAt");
    const int who = column("ChangedBy");
    const int role = column("ServerRole");
    const int kind = column("Kind");
    const int keyBefore = column("KeyBefore");
    const int keyAfter = column("KeyAfter");
    const int recordBefore = column("RecordBefore");
    const int recordAfter = column("RecordAfter");
    std::vector<HistoryChange> changes;
    // A missing column gives an empty text for the first four fields and nullopt for the four
    // optional ones; a null stored value gives nullopt only in the optional ones.
    for (const std::vector<StoredValue>& row : rows.rows) {
        const auto text = [&](int at) {
            return at >= 0 ? row[static_cast<std::size_t>(at)].text : std::string();
        };
        const auto optional = [&](int at) -> std::optional<std::string> {
            if (at < 0 || row[static_cast<std::size_t>(at)].null)
                return std::nullopt;
            return row[static_cast<std::size_t>(at)].text;
        };
        changes.push_back(HistoryChange{text(when), text(who), text(role), text(kind),
                                        optional(keyBefore), optional(keyAfter),
                                        optional(recordBefore), optional(recordAfter)});
    }
    return changes;
}

std::string recordQuery(const std::string& keyColumn, const std::string& key) {
    return "SELECT * FROM " + std::string(kStockTable) + " WHERE " + sqlName(keyColumn) + " = " +
           quotedValue(key);
}

// Reads the record with `key` now: into history.current, and the table's
// columns into history.columns either way.
Alert readCurrent(const DbConnection& connection, const std::string& keyColumn,
                  RecordHistory& history) {
    // A record that no key locates is asked for with a condition that no row meets, so only the
    // table's column names and kinds are read; a restore of a deleted record needs them to build
    // its INSERT.
    const std::string text = history.currentKey
                                 ? recordQuery(keyColumn, *history.currentKey)
                                 : "SELECT * FROM " + std::string(kStockTable) + " WHERE 1 = 0";
    if (const auto failed = readStoredRows(connection, text, history.columns))
        return historyNotRead(*failed);
    // No row means the record is gone: currentKey becomes nullopt and current stays empty, which
    // makes a later restore an INSERT.
    if (history.columns.rows.empty()) {
        history.currentKey.reset();
        return std::nullopt;
    }
    history.current = history.columns.record(0);
    // The first column's text replaces the key that was looked up, so the UPDATE's WHERE uses the
    // key exactly as the table stores it.
    history.currentKey = history.current->values.front().text; // as stored
    history.columns.rows.clear();
    return std::nullopt;
}

// The texts of a stored row as the result table holds them.
void listedTexts(const std::vector<StoredValue>& row, int dateColumn, RestoreOutcome& outcome) {
    // The date column's text is split: its date part goes into texts and its time of day into
    // storedTimeOfDay; a dateColumn of -1 matches no column.
    for (std::size_t i = 0; i < row.size(); ++i) {
        std::string text = row[i].text;
        if (static_cast<int>(i) == dateColumn) {
            outcome.storedTimeOfDay = std::string(timeOfDayPart(text));
            text = datePart(text);
        }
        outcome.texts.push_back(std::move(text));
    }
}

// The place a version takes held by another record than the one restored:
// the holder's key, or nothing.
std::optional<std::string> otherHolder(const DbConnection& connection, const RecordHistory& history,
                                       const std::string& keyColumn, const std::string& key) {
    std::optional<std::string> holder;
    runQuery(connection,
             "SELECT " + sqlName(keyColumn) + " FROM " + kStockTable + " WHERE " +
                 sqlName(keyColumn) + " = " + quotedValue(key),
             [&](const ResultColumns& row) {
                 holder = row.text(0);
                 return false;
             });
    // A row found under the version's key that is the restored record itself (by sameKey against
    // currentKey) is no other holder, so restoring an earlier version under an unchanged key goes
    // on.
    if (holder && history.currentKey && sameKey(*holder, *history.currentKey))
        return std::nullopt;
    return holder;
}

// The statement that writes `assignments` (column, literal) back: an UPDATE
// of the record by its key (checked against the record as read when it is
// run), or an INSERT when it is deleted.
std::string restoreStatement(const RecordHistory& history,
                             const std::vector<std::pair<std::string, std::string>>& assignments) {
    std::string text;
    // An existing record gets "SET n1 = v1, n2 = v2" in assignment order and is found by the key
    // it had when read, so a version under another key moves the record; a deleted one gets an
    // INSERT listing names and literals in that same order.
    if (history.current) {
        for (const auto& [name, literal] : assignments)
            text += (text.empty() ? "" : ", ") + sqlName(name) + " = " + literal;
        return "UPDATE " + std::string(kStockTable) + " SET " + text + " WHERE " +
               sqlName(history.current->names.front()) + " = " + quotedValue(*history.currentKey);
    }
    std::string names;
    for (const auto& [name, literal] : assignments) {
        names += (names.empty() ? "" : ", ") + sqlName(name);
        text += (text.empty() ? "" : ", ") + literal;
    }
    return "INSERT INTO " + std::string(kStockTable) + " (" + names + ") VALUES (" + text + ")";
}

// Runs the restore's statement: an UPDATE only while the record is still
// what the history window read (as a save checks it), an INSERT as it is.
WriteEnd writeRestore(const DbConnection& connection, const RecordHistory& history,
                      const std::string& statement, Diagnostic& why) {
    // CheckedWriter compares the write against the record as read and reports NoMatch when it no
    // longer matches; the INSERT has no record to compare against.
    if (history.current)
        return CheckedWriter(connection).write(statement, *history.current, &why);
    return runCheckedWrite(connection, statement, {}, &why);
}

} // namespace

RecordHistory readRecordHistory(const std::string& path,
                                const std::vector<std::string>& columnNames,
                                const std::string& key) {
    RecordHistory history;
    history.key = key;
    // An empty name list or an empty first name means there is no table to read, and no connection
    // is opened.
    if (columnNames.empty() || columnNames.front().empty()) {
        history.alert = historyNotRead("no database is open");
        return history;
    }
    OpenedConnection opened = openConnection(path, kLabelHistory);
    if (!opened.connection) {
        history.alert = opened.alert;
        return history;
    }
    StoredRows rows;
    {
        // The block ends the probe before the connection is used again; its query returns no rows
        // and only tells whether StockHistory can be read.
        Query probe(*opened.connection,
                    "SELECT " + std::string(kIdColumn) + " FROM " + kHistoryTable + " WHERE 1 = 0");
        if (!probe.executed()) {
            const Diagnostic why = statementDiagnostic(probe.statement());
            // A missing table is not an error: the history then counts as read and empty, with
            // kept false and no alert; any other failure leaves read false and shows the
            // database's message.
            if (why.state != kStateNoTable)
                history.alert = historyNotRead(why.message);
            history.read = why.state == kStateNoTable;
            return history;
        }
    }
    history.kept = true;
    // Ordered by History_ID, the entries come oldest first; trailOf picks this key's trail from
    // all of them, and its indices keep that order in changes.
    if (const auto failed = readStoredRows(
            *opened.connection,
            "SELECT * FROM " + std::string(kHistoryTable) + " ORDER BY " + kIdColumn, rows)) {
        history.alert = historyNotRead(*failed);
        return history;
    }
    const std::vector<HistoryChange> all = changesOf(rows);
    for (std::size_t i : trailOf(all, key))
        history.changes.push_back(all[i]);
    // Without any change, the record is looked up under the asked key; otherwise it is looked up
    // under the last change's KeyAfter, which is nullopt when that value is null or the column is
    // missing, so readCurrent then reads no record.
    history.currentKey =
        history.changes.empty() ? std::optional<std::string>(key) : history.changes.back().keyAfter;
    history.alert = readCurrent(*opened.connection, columnNames.front(), history);
    history.read = !history.alert;
    return history;
}

RestoreOutcome restoreVersion(const std::string& path, const RecordHistory& history,
                              std::size_t entry, const std::vector<std::string>& columnNames) {
    RestoreOutcome outcome;
    // An entry out of range, or one for which versionOf yields nothing, is refused before any
    // connection opens; so is a history without the table's columns.
    const std::optional<Version> version =
        entry < history.changes.size() ? versionOf(history.changes[entry]) : std::nullopt;
    if (!version || history.columns.names.empty()) {
        outcome.alert = restoreFailedText("the history holds no record of this change to restore");
        return outcome;
    }
    std::vector<std::pair<std::string, std::string>> assignments;
    // Each column of the table, in its order, yields one assignment; columns of kind Other are
    // left out, so an UPDATE leaves them as they are and an INSERT leaves them to the table.
    for (std::size_t i = 0; i < history.columns.names.size(); ++i) {
        const std::string& name = history.columns.names[i];
        const ValueKind kind = history.columns.kinds[i];
        if (kind == ValueKind::Other)
            continue; // not kept in a form that can be written back
        const StoredValue value = storedValueOf(version->fields, name);
        const std::optional<std::string> literal = valueLiteral(kind, value);
        // One field that its column cannot take refuses the whole restore before anything is
        // written.
        if (!literal) {
            outcome.alert = valueNotRestorable(name, value.text);
            return outcome;
        }
        assignments.emplace_back(name, *literal);
    }

    OpenedConnection opened = openConnection(path, kLabelRestore);
    if (!opened.connection) {
        outcome.alert = opened.alert;
        return outcome;
    }
    const DbConnection& connection = *opened.connection;
    const std::string& keyColumn = history.columns.names.front();
    // A place held by another record is checked before the write; a record added there after this
    // check makes the write fail by its constraint instead, which is handled below.
    if (const auto holder = otherHolder(connection, history, keyColumn, version->key)) {
        outcome.alert = placeHeldText(version->key, *holder);
        return outcome;
    }
    Diagnostic why;
    switch (writeRestore(connection, history, restoreStatement(history, assignments), why)) {
    case WriteEnd::Written:
        break;
    // The checked UPDATE found the record no longer as it was read; changedMeanwhile tells the
    // caller to read the history again.
    case WriteEnd::NoMatch:
        outcome.changedMeanwhile = true;
        outcome.alert = changedSinceReadText(*history.currentKey);
        return outcome;
    case WriteEnd::Failed:
        outcome.alert = why.state == kStateConstraint
                            ? placeHeldText(version->key, "of another bench")
                            : restoreFailedText(why.message);
        return outcome;
    }
    outcome.restored = true;
    outcome.key = version->key;
    const HistoryChange& change = history.changes[entry];
    // fromDeletion follows the entry's kind "DELETE"; wasDeleted holds when there was no current
    // record, which is when the statement was an INSERT.
    outcome.report =
        restoredText(version->key, change.when, change.kind == "DELETE", !history.current);
    StoredRows back;
    // The written record is read back under its new key for the result table; if that read fails
    // or finds no row, texts stay empty while restored stays true.
    if (!readStoredRows(connection, recordQuery(keyColumn, version->key), back) &&
        !back.rows.empty())
        listedTexts(back.rows.front(), dateColumnIndex(columnNames), outcome);
    return outcome;
}
