// A box's move in one transaction through ODBC.
#include "boxes/MoveBox.h"

#include "boxes/BoxTexts.h"
#include "boxes/KeptGrids.h"
#include "boxes/PlaceColumns.h"
#include "db/CheckedWrite.h"
#include "db/Diagnostic.h"
#include "db/OdbcTransaction.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "db/StockNames.h"
#include "db/StoredRows.h"

#include "NaturalOrder.h"

#include <chrono>
#include <thread>

namespace grids = rackbook::grids;

namespace {

// How long a move waits for another writer's lock on a file, as the driver
// itself waits for one, and how often it tries again meanwhile.
constexpr std::chrono::seconds kLockPatience(10);
constexpr std::chrono::milliseconds kLockRetry(100);

// The text of column `column` of a row, the empty text for NULL.
std::string textOf(const std::vector<StoredValue>& row, std::size_t column) {
    return column < row.size() ? row[column].text : std::string();
}

std::vector<grids::PlacedRecord> placed(const StoredRows& rows) {
    std::vector<grids::PlacedRecord> records;
    for (const std::vector<StoredValue>& row : rows.rows)
        records.push_back(grids::PlacedRecord{textOf(row, 0), textOf(row, 3)});
    return records;
}

// Everything the move runs on its connection, inside its transaction.
class BoxMover {
public:
    BoxMover(const DbConnection& connection, OdbcTransaction& transaction,
             const PlaceColumns& place, const MoveRequest& request)
        : connection_(connection), transaction_(transaction), place_(place), request_(request),
          to_(request.to) {}

    // Reads, checks and writes; the alert that stops the move, or nothing.
    Alert move(MoveOutcome& outcome) {
        if (Alert locked = takeWriteLock())
            return locked;
        if (Alert read = readBoxes())
            return read;
        const KeptGrids fromGrids = readKeptGrids(connection_, request_.from.rack);
        const KeptGrids toGrids = grids::sameName(request_.from.rack, to_.rack)
                                      ? fromGrids
                                      : readKeptGrids(connection_, to_.rack);
        std::optional<grids::GridSetting> boxSetting = toGrids.forBox(to_.box);
        if (!boxSetting)
            boxSetting = fromGrids.forBox(request_.from.box);
        const grids::MovePlan plan = grids::planMove(request_.from, to_, placed(source_),
                                                     placed(target_), boxSetting, toGrids.rack);
        if (plan.refused())
            return plan.refusal;
        if (Alert taken = checkKeys(plan))
            return taken;
        const CheckedWriter writer(connection_);
        for (std::size_t i = 0; i < plan.steps.size(); ++i)
            if (Alert written = writeStep(writer, plan.steps[i], source_.record(i)))
                return written;
        if (const Alert failed = moveBoxSetting(connection_, fromGrids, request_.from.rack,
                                                request_.from.box, toGrids, to_.rack, to_.box))
            return moveFailed(*failed);
        outcome.records = plan.steps.size();
        outcome.to = to_;
        return std::nullopt;
    }

private:
    // On a file the first write of a transaction takes the database's write
    // lock, which then holds until the end: a write that changes nothing,
    // first, makes every read below see what the writes will meet.  Elsewhere
    // it costs nothing, and each record's UPDATE checks it anyway.  A driver
    // that read something first cannot wait for another writer's lock (the
    // two would wait for each other): it refuses at once and rolls back, and
    // the write is tried again while the other writer may still hold it.
    Alert takeWriteLock() {
        const std::string key = sqlName(place_.key);
        const std::string text =
            "UPDATE " + std::string(kStockTable) + " SET " + key + " = " + key + " WHERE 1 = 0";
        const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
        for (;;) {
            Query query(connection_, text);
            if (query.executed() || query.executeResult() == SQL_NO_DATA)
                return std::nullopt;
            const Diagnostic why = statementDiagnostic(query.statement());
            if (!lockedByAnother(why) || std::chrono::steady_clock::now() > giveUp)
                return moveFailed(why.message);
            transaction_.rollback();
            std::this_thread::sleep_for(kLockRetry);
        }
    }

    std::string inBox(const grids::BoxName& box) const {
        return "SELECT * FROM " + std::string(kStockTable) + " WHERE " + sqlName(place_.rack) +
               " = " + quotedValue(box.rack) + " AND " + sqlName(place_.box) + " = " +
               quotedValue(box.box);
    }

    Alert readBoxes() {
        if (const auto failed = readStoredRows(connection_, inBox(request_.from), source_))
            return moveFailed(*failed);
        if (const auto failed = readStoredRows(connection_, inBox(request_.to), target_))
            return moveFailed(*failed);
        // Records that join a box take its spelling, which the database
        // compares without regard to case anyway.
        if (!target_.rows.empty())
            to_ = grids::BoxName{textOf(target_.rows.front(), 1), textOf(target_.rows.front(), 2)};
        return std::nullopt;
    }

    // A new key held by a record elsewhere (underscores inside the names
    // can make two places one key): compared as the key column compares.
    Alert checkKeys(const grids::MovePlan& plan) {
        for (const grids::MoveStep& step : plan.steps) {
            std::optional<std::string> holder;
            const std::string text = "SELECT " + sqlName(place_.key) + " FROM " + kStockTable +
                                     " WHERE " + sqlName(place_.key) + " = " +
                                     quotedValue(step.newKey);
            const QueryEnd end = runQuery(connection_, text, [&](const ResultColumns& row) {
                holder = row.text(0);
                return false;
            });
            if (end != QueryEnd::Done)
                return moveFailed("the keys could not be looked up");
            if (holder)
                return grids::keyTaken(step.newKey, *holder);
        }
        return std::nullopt;
    }

    // One record to its new place, only while it is still what was read:
    // checked as a save checks it.
    Alert writeStep(const CheckedWriter& writer, const grids::MoveStep& step,
                    const StoredRecord& asRead) {
        const std::string text = "UPDATE " + std::string(kStockTable) + " SET " +
                                 sqlName(place_.key) + " = " + quotedValue(step.newKey) + ", " +
                                 sqlName(place_.rack) + " = " + quotedValue(to_.rack) + ", " +
                                 sqlName(place_.box) + " = " + quotedValue(to_.box) + " WHERE " +
                                 sqlName(place_.key) + " = " + quotedValue(step.oldKey);
        Diagnostic why;
        switch (writer.write(text, asRead, &why)) {
        case WriteEnd::Written:
            return std::nullopt;
        case WriteEnd::NoMatch:
            return grids::changedMeanwhile(step.oldKey);
        case WriteEnd::Failed:
            break;
        }
        if (why.state == kStateConstraint)
            return placeTakenMeanwhile(step.newKey);
        return moveFailed(why.message);
    }

    const DbConnection& connection_;
    OdbcTransaction& transaction_;
    const PlaceColumns& place_;
    const MoveRequest& request_;
    grids::BoxName to_;
    StoredRows source_;
    StoredRows target_;
};

} // namespace

MoveOutcome moveBox(const MoveRequest& request) {
    MoveOutcome outcome;
    const std::optional<PlaceColumns> place = placeColumns(request.columnNames);
    if (!place) {
        outcome.alert = kTooFewPlaceColumns;
        return outcome;
    }
    OpenedConnection opened = openConnection(request.path, kLabelMoveBox);
    if (!opened.connection) {
        outcome.alert = opened.alert;
        return outcome;
    }
    OdbcTransaction transaction(*opened.connection);
    if (!transaction.begun()) {
        outcome.alert = moveFailed("the database does not take a transaction");
        return outcome;
    }
    BoxMover mover(*opened.connection, transaction, *place, request);
    outcome.alert = mover.move(outcome);
    if (outcome.alert)
        return outcome; // the transaction rolls back
    if (!transaction.commit()) {
        outcome.alert = moveFailed("the database did not commit the move");
        return outcome;
    }
    outcome.moved = true;
    outcome.report = grids::movedText(outcome.records, request.from, outcome.to);
    return outcome;
}
