// Reading and keeping grid settings through ODBC.
#include "boxes/KeptGrids.h"

#include "boxes/BoxTexts.h"
#include "db/Diagnostic.h"
#include "db/OdbcTransaction.h"
#include "db/Query.h"
#include "db/SqlText.h"

#include "GridTable.h"
#include "NaturalOrder.h"

namespace grids = rackbook::grids;

namespace {

// The condition picks the row of one rack and box; keepGrid deletes with it and moveBoxSetting
// updates with it.
std::string settingRowCondition(const std::string& rack, const std::string& box) {
    return std::string(" WHERE ") + grids::kGridRackColumn + " = " + quotedValue(rack) + " AND " +
           grids::kGridBoxColumn + " = " + quotedValue(box);
}

// Runs a statement whose rows are not wanted; the driver's reason when it
// fails.
Alert run(const DbConnection& connection, const std::string& text) {
    Query query(connection, text);
    // ODBC returns SQL_NO_DATA for a DELETE or UPDATE that touches no row, so such a statement
    // counts as done.
    if (query.executed() || query.executeResult() == SQL_NO_DATA)
        return std::nullopt;
    return statementDiagnostic(query.statement()).message;
}

// Makes StockGrids when it is missing.  Returns the alert when it neither
// was there nor could be made.
Alert ensureGridTable(const DbConnection& connection) {
    // WHERE 1 = 0 reads no row, so the probe succeeds exactly when the table and its rack column
    // exist.
    const std::string probe = std::string("SELECT ") + grids::kGridRackColumn + " FROM " +
                              grids::kGridTable + " WHERE 1 = 0";
    if (!run(connection, probe))
        return std::nullopt;
    // When the CREATE succeeds, made is empty and no second probe is run.
    const Alert made = run(connection, grids::createGridTableSql());
    // Another bench may have made it in the meantime.
    if (made && run(connection, probe))
        return gridCannotBeKept(*made);
    return std::nullopt;
}

// Rows and columns go in as bare numbers, the names and the numbering as quoted values; a setting
// of 9 rows, 9 columns and no numbering ends in 9, 9, NULL.
std::string insertSetting(const std::string& rack, const std::string& box,
                          const grids::GridSetting& setting) {
    return std::string("INSERT INTO ") + grids::kGridTable + " (" + grids::kGridRackColumn + ", " +
           grids::kGridBoxColumn + ", " + grids::kGridRowsColumn + ", " +
           grids::kGridColumnsColumn + ", " + grids::kGridNumberingColumn + ") VALUES (" +
           quotedValue(rack) + ", " + quotedValue(box) + ", " + std::to_string(setting.rows) +
           ", " + std::to_string(setting.columns) + ", " +
           (setting.numbering ? quotedValue(grids::numberingName(*setting.numbering)) : "NULL") +
           ")";
}

} // namespace

std::optional<grids::GridSetting> KeptGrids::forBox(const std::string& box) const {
    // The first pair whose name sameName matches wins; rows kept for the whole rack are never
    // among the pairs.
    for (const auto& [name, setting] : boxes)
        if (grids::sameName(name, box))
            return setting;
    return std::nullopt;
}

KeptGrids readKeptGrids(const DbConnection& connection, const std::string& rack) {
    KeptGrids kept;
    const std::string text = std::string("SELECT ") + grids::kGridBoxColumn + ", " +
                             grids::kGridRowsColumn + ", " + grids::kGridColumnsColumn + ", " +
                             grids::kGridNumberingColumn + " FROM " + grids::kGridTable +
                             " WHERE " + grids::kGridRackColumn + " = " + quotedValue(rack);
    // runQuery reports no alert, so a missing or unreadable table only shows as an end other than
    // Done.
    const QueryEnd end = runQuery(connection, text, [&](const ResultColumns& row) {
        // A NULL numbering becomes nullopt, kept apart from an empty text.
        const std::optional<std::string> numbering =
            row.isNull(3) ? std::nullopt : std::optional<std::string>(row.text(3));
        const auto setting = grids::settingFromRow(row.text(1), row.text(2), numbering);
        if (!setting)
            return true; // a row no one could have meant: as if absent
        // The whole-rack marker is matched exactly, not by sameName; when several such rows come,
        // the last one read is kept.
        if (row.text(0) == grids::kWholeRack)
            kept.rack = setting;
        else
            kept.boxes.emplace_back(row.text(0), *setting);
        return true;
    });
    kept.tableFound = end == QueryEnd::Done;
    return kept;
}

Alert keepGrid(const std::string& path, const std::string& rack, const std::string& box,
               const std::optional<grids::GridSetting>& setting) {
    OpenedConnection opened = openConnection(path, kLabelKeepGrid);
    if (!opened.connection)
        return opened.alert;
    const DbConnection& connection = *opened.connection;
    // The table is made before the transaction begins.
    if (Alert missing = ensureGridTable(connection))
        return missing;
    OdbcTransaction transaction(connection);
    if (!transaction.begun())
        return gridNotKept("the database does not take a transaction");
    const std::string remove =
        std::string("DELETE FROM ") + grids::kGridTable + settingRowCondition(rack, box);
    // Deleting first makes the insert replace any earlier setting; a first setting deletes
    // nothing, which run counts as done.
    if (const Alert failed = run(connection, remove))
        return gridNotKept(*failed);
    // With nullopt the transaction holds only the delete, which removes the setting.
    if (setting) {
        if (const Alert failed = run(connection, insertSetting(rack, box, *setting)))
            return gridNotKept(*failed);
    }
    if (!transaction.commit())
        return gridNotKept("the database did not commit the change");
    return std::nullopt;
}

Alert moveBoxSetting(const DbConnection& connection, const KeptGrids& fromRack,
                     const std::string& fromRackName, const std::string& fromBox,
                     const KeptGrids& toRack, const std::string& toRackName,
                     const std::string& toBox) {
    // Nothing happens when StockGrids was not read, when fromBox has no setting of its own, or
    // when toBox already has one, which it then keeps.
    if (!fromRack.tableFound || !fromRack.forBox(fromBox) || toRack.forBox(toBox))
        return std::nullopt;
    const std::string text = std::string("UPDATE ") + grids::kGridTable + " SET " +
                             grids::kGridRackColumn + " = " + quotedValue(toRackName) + ", " +
                             grids::kGridBoxColumn + " = " + quotedValue(toBox) +
                             settingRowCondition(fromRackName, fromBox);
    // The reason is returned bare, for the caller to wrap.
    return run(connection, text);
}
