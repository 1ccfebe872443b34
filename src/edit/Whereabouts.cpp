// Finding a record by its key and its trail; see Whereabouts.h.
#include "edit/Whereabouts.h"

#include "db/HistoryTrail.h"
#include "db/Query.h"
#include "db/Statements.h"

#include <set>

namespace {

// More moves than a lab makes of one record between two of its saves; the
// trail is left there rather than followed round a circle.
constexpr int kMostMoves = 32;

// The key the record that left `key` last went to; nullopt when it was
// deleted, or no departure is kept (no history, or none of this key).
std::optional<std::string> movedTo(const DbConnection& connection, const std::string& key) {
    std::optional<std::string> next;
    runQuery(connection, departureStatement(key), [&](const ResultColumns& row) {
        if (row.count() >= 2 && row.text(0) == "UPDATE" && !row.isNull(1))
            next = row.text(1);
        return false;
    });
    return next;
}

} // namespace

std::optional<LoadedRecord> readRecordAt(const DbConnection& connection,
                                         const std::vector<std::string>& columnNames,
                                         const std::string& key, int dateColumn) {
    if (columnNames.empty())
        return std::nullopt;
    std::optional<LoadedRecord> found;
    const QueryEnd end = runQuery(connection, occupancyStatement(columnNames[0], key),
                                  [&](const ResultColumns& row) {
                                      LoadedRecord record;
                                      for (int i = 0; i < row.count(); ++i) {
                                          std::string text = row.text(i);
                                          if (i == dateColumn) {
                                              record.timeOfDay = std::string(timeOfDayPart(text));
                                              text = datePart(text);
                                          }
                                          record.texts.push_back(std::move(text));
                                      }
                                      found = std::move(record);
                                      return false;
                                  });
    return end == QueryEnd::Done ? found : std::nullopt;
}

Whereabouts findWhereabouts(const DbConnection& connection,
                            const std::vector<std::string>& columnNames, const std::string& key,
                            int dateColumn) {
    Whereabouts where;
    if (std::optional<LoadedRecord> here = readRecordAt(connection, columnNames, key, dateColumn)) {
        where.kind = Whereabouts::Kind::Changed;
        where.key = here->texts.empty() ? key : here->texts[0];
        where.now = std::move(*here);
        return where;
    }
    std::set<std::string> seen{key};
    std::string at = key;
    for (int step = 0; step < kMostMoves; ++step) {
        const std::optional<std::string> next = movedTo(connection, at);
        if (!next || !seen.insert(*next).second)
            break;
        if (std::optional<LoadedRecord> there =
                readRecordAt(connection, columnNames, *next, dateColumn)) {
            where.kind = Whereabouts::Kind::Moved;
            where.key = there->texts.empty() ? *next : there->texts[0];
            where.now = std::move(*there);
            return where;
        }
        at = *next;
    }
    where.kind = Whereabouts::Kind::Deleted;
    return where;
}
