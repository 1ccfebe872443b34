// Running an UPDATE or DELETE whose WHERE carries the record check
// (db/RecordCheck.h): the kinds of StockTable's columns, read from the
// catalogue on the write's own connection, and the statement run with its
// texts bound as parameters, telling whether it found the record.
//
// CheckedWriter is what any data step that writes a record by its key uses
// (the save, the delete, a box's move, a version's restore), so that it
// writes over nothing it has not read; writeIfUnchanged is the same for one
// record in one call.
#pragma once

#include "db/DbConnection.h"
#include "db/Diagnostic.h"
#include "db/RecordCheck.h"
#include "db/StoredRecord.h"

#include <string>
#include <vector>

// The kind of each column of StockTable in table order, from SQLColumns on
// the connection's statement (a catalogue call: no statement runs).  Empty
// when the catalogue cannot be read; every column then compares as text.
std::vector<ColumnKind> readColumnKinds(const DbConnection& connection);

// How a checked write ended.
enum class WriteEnd {
    Written, // the record was found as loaded and written
    NoMatch, // no record matched: gone, moved or changed meanwhile; nothing written
    Failed,  // the statement failed (the database refused it)
};

// Executes `statement` on the connection's statement handle with each of
// `parameters` bound, in order, as a text (SQL_C_CHAR) input parameter, and
// tells how it ended by the rows it changed.  The handle is left with no
// result set and no parameters bound.  On Failed, `why` (when given)
// receives the driver's SQLSTATE and reason (without the origins' brackets).
WriteEnd runCheckedWrite(const DbConnection& connection, const std::string& statement,
                         const std::vector<std::string>& parameters, Diagnostic* why = nullptr);

// The checked writes of StockTable's records on one connection, its
// columns' kinds read once for all of them.
class CheckedWriter {
public:
    explicit CheckedWriter(const DbConnection& connection);

    // `statement`, an UPDATE or DELETE that finds the record by its key, run
    // with the check of every value added to its WHERE, so that check and
    // write are one statement.  `values` are one per column of `names`
    // (StockTable's first columns in order; a date with its stored time of
    // day), as the program shows them.  NoMatch: the record is gone or no
    // longer holds `values`, and nothing was written.
    WriteEnd write(const std::string& statement, const std::vector<std::string>& names,
                   const std::vector<std::string>& values, Diagnostic* why = nullptr) const;

    // The same for a record as a data step read it whole (SELECT *): NULL
    // checked as the program shows it, the empty text.
    WriteEnd write(const std::string& statement, const StoredRecord& asRead,
                   Diagnostic* why = nullptr) const;

private:
    const DbConnection& connection_;
    std::vector<ColumnKind> kinds_;
};

// CheckedWriter(connection).write(statement, names, values, why).
WriteEnd writeIfUnchanged(const DbConnection& connection, const std::string& statement,
                          const std::vector<std::string>& names,
                          const std::vector<std::string>& values, Diagnostic* why = nullptr);
