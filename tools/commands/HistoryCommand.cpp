// history and restore: the kept changes of StockTable listed, turned on,
// pruned, and a record put back as it was, over nothing changed since the
// restore read the history.
#include "commands/Commands.h"

#include "ToolError.h"
#include "commands/Arguments.h"
#include "csv/Csv.h"
#include "db/Store.h"
#include "history/History.h"
#include "schema/Schema.h"

#include <algorithm>

namespace rackbook {

namespace {

// The caller must have checked that `option` has a value, since it is dereferenced here. The text
// returned is readTime's form, not the user's, and the --since filter below compares entry times
// against it.
std::string timeOption(const Arguments& arguments, const std::string& option) {
    const std::string text = *arguments.value(option);
    auto time = readTime(text);
    if (!time)
        throw UsageError(option + ": \"" + text +
                         "\" is not a time (YYYY-MM-DD, optionally with HH:MM or HH:MM:SS, UTC)");
    return *time;
}

// Listing, pruning and restoring call this check; --enable does not, since turning history on is
// what it is for.
void requireHistory(Store& store) {
    if (!store.hasHistory())
        throw ToolError(store.name() +
                        ": keeps no history of its changes (turn it on with: rackbook-db "
                        "history --enable " +
                        store.name() + ")");
}

// A missing key is shown as "-", in the one-line head of the text listing and in the meanwhile
// message.
std::string keyText(const std::optional<std::string>& key) {
    return key ? *key : std::string("-");
}

// Who wrote an entry: the name the writer gave ("-" when none) and, on a
// server, the role the server logged in ("alice@bench2 (role lab)").
std::string writerText(const HistoryEntry& entry) {
    // An absent or empty name becomes "-", and the role is appended only when non-empty. For
    // example, who "bench" with no role gives "bench"; no name with role "lab" gives "- (role
    // lab)".
    std::string text = entry.who && !entry.who->empty() ? *entry.who : "-";
    if (entry.role && !entry.role->empty())
        text += " (role " + *entry.role + ")";
    return text;
}

// The changes of an entry with the values of exact columns as numbers.
std::vector<FieldChange> shownChanges(const HistoryEntry& entry,
                                      const std::vector<Column>& columns) {
    // Changes to columns the table no longer has keep their stored text. The others are passed
    // through storedNumberValue with the column's declared type.
    std::vector<FieldChange> changes = changedFields(entry);
    for (FieldChange& change : changes) {
        const int at = findColumn(columns, change.name);
        if (at < 0)
            continue;
        const std::string& declared = columns[static_cast<std::size_t>(at)].declaredType;
        if (change.before)
            change.before = storedNumberValue(*change.before, declared);
        if (change.after)
            change.after = storedNumberValue(*change.after, declared);
    }
    return changes;
}

void listText(const std::vector<HistoryEntry>& entries, const std::vector<Column>& columns,
              std::ostream& out) {
    // Each entry gives one head line (time, writer, kind, old key -> new key), then one indented
    // line per changed field.
    for (const HistoryEntry& entry : entries) {
        out << entry.when << " UTC  " << writerText(entry) << "  " << entry.kind << "  "
            << keyText(entry.keyBefore) << " -> " << keyText(entry.keyAfter) << "\n";
        for (const FieldChange& change : shownChanges(entry, columns)) {
            out << "    " << change.name << ": ";
            // A field with both values shows them as before -> after; otherwise the one value
            // present is shown alone.
            if (change.before && change.after)
                out << showValue(*change.before) << " -> " << showValue(*change.after);
            else
                out << showValue(change.before ? *change.before : *change.after);
            out << "\n";
        }
    }
}

void listCsv(const std::vector<HistoryEntry>& entries, const std::vector<Column>& columns,
             std::ostream& out) {
    // Nine columns. Every row repeats its entry's six head fields, followed by one changed field.
    out << formatCsvRecord({std::string("When"), std::string("Who"), std::string("Role"),
                            std::string("Kind"), std::string("KeyBefore"), std::string("KeyAfter"),
                            std::string("Field"), std::string("Before"), std::string("After")});
    for (const HistoryEntry& entry : entries) {
        const std::vector<std::optional<std::string>> head{
            entry.when, entry.who, entry.role, entry.kind, entry.keyBefore, entry.keyAfter};
        const std::vector<FieldChange> changes = shownChanges(entry, columns);
        // An entry with no changed fields still gets one row, with the three field columns empty,
        // so it appears in the CSV.
        if (changes.empty()) {
            auto row = head;
            row.insert(row.end(), {std::nullopt, std::nullopt, std::nullopt});
            out << formatCsvRecord(row);
        }
        for (const FieldChange& change : changes) {
            auto row = head;
            row.push_back(change.name);
            // The CSV takes plainValue where the text listing takes showValue.
            row.push_back(change.before ? plainValue(*change.before) : std::nullopt);
            row.push_back(change.after ? plainValue(*change.after) : std::nullopt);
            out << formatCsvRecord(row);
        }
    }
}

void enableHistory(const std::string& location, std::ostream& out) {
    std::unique_ptr<Store> store = openStore(location, true);
    // `had` is read before enabling, and only decides which message is printed: a first enable, or
    // triggers made again.
    const bool had = store->hasHistory();
    store->begin();
    store->enableHistory(kStockTable);
    store->commit();
    if (had)
        out << "History of " << kStockTable << " in " << store->name()
            << " kept on; its triggers were made again for the present columns\n";
    else
        out << "History of " << kStockTable << " in " << store->name()
            << " turned on: every change is kept in StockHistory\n";
}

void pruneHistory(const std::string& location, const std::string& before, std::ostream& out) {
    std::unique_ptr<Store> store = openStore(location, true);
    requireHistory(*store);
    store->begin();
    // `before` is the normalized time text from timeOption, and removed counts the entries
    // pruneHistory reports deleting.
    const std::uint64_t removed = store->pruneHistory(before);
    store->commit();
    out << "Removed " << removed << (removed == 1 ? " history entry" : " history entries")
        << " made before " << before << " UTC from " << store->name() << "\n";
}

} // namespace

void historyCommand(const Words& args, std::ostream& out) {
    // The second positional, when present, is a key whose trail alone is listed.
    Arguments arguments("history", args, {"--since", "--prune-before"}, {"--enable", "--csv"}, 1,
                        2);
    const bool enable = arguments.flag("--enable");
    const bool prune = arguments.value("--prune-before").has_value();
    // --enable and --prune-before each change the database and exclude each other and every
    // listing option, so they are handled and returned from here.
    if (enable || prune) {
        if (enable && prune)
            throw UsageError("history: --enable and --prune-before go separately");
        if (arguments.positionalCount() != 1 || arguments.flag("--csv") ||
            arguments.value("--since"))
            throw UsageError(std::string("history: ") + (enable ? "--enable" : "--prune-before") +
                             " takes the database alone");
        if (enable)
            enableHistory(arguments.positional(0), out);
        else
            pruneHistory(arguments.positional(0), timeOption(arguments, "--prune-before"), out);
        return;
    }
    std::optional<std::string> since;
    // The time is checked before the store is opened, so a bad --since fails as a usage error.
    if (arguments.value("--since"))
        since = timeOption(arguments, "--since");
    std::unique_ptr<Store> store = openStore(arguments.positional(0), false);
    requireHistory(*store);
    std::vector<HistoryEntry> entries = store->readHistory();
    if (arguments.positionalCount() == 2)
        entries = trailOf(entries, arguments.positional(1));
    if (since)
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const HistoryEntry& entry) {
                                         // Only the first since->size() characters of each entry
                                         // time are compared with the normalized --since text. An
                                         // entry is dropped when that prefix sorts before it,
                                         // which counts as earlier as long as both texts share one
                                         // fixed-width form.
                                         return entry.when.compare(0, since->size(), *since) < 0;
                                     }),
                      entries.end());
    // The listing runs in the reverse of readHistory's order.
    std::reverse(entries.begin(), entries.end());
    const std::vector<Column> columns = store->readColumns(kStockTable);
    if (arguments.flag("--csv"))
        listCsv(entries, columns, out);
    else
        listText(entries, columns, out);
}

void restoreCommand(const Words& args, std::ostream& out) {
    // Two positionals, the database and the key; --at is optional and, like --since, is checked
    // before anything is opened.
    Arguments arguments("restore", args, {"--at"}, {}, 2, 2);
    std::optional<std::string> at;
    if (arguments.value("--at"))
        at = timeOption(arguments, "--at");
    const std::string& key = arguments.positional(1);
    std::unique_ptr<Store> store = openStore(arguments.positional(0), true);
    requireHistory(*store);
    // The transaction begins before the history is read, so the plan, the checks and the write all
    // happen inside it.
    store->begin();
    const std::vector<HistoryEntry> seen = store->readHistory();
    const RestorePlan plan = planRestore(seen, key, at);
    const std::vector<Column> columns = store->readColumns(kStockTable);
    // The key column is the table's first; at() throws rather than reading past an empty column
    // list.
    const std::string& keyColumn = columns.at(0).name;
    // The record may have gone or come back without the history seeing it
    // (a write with the triggers off): the table says where it is.
    std::optional<std::string> current;
    // The plan's idea of where the record is now is checked against the table. When the table has
    // no such row, `current` stays empty and the record is treated as deleted.
    if (plan.currentKey)
        current = store->findKey(kStockTable, keyColumn, *plan.currentKey);
    // If the record is not at plan.key now, that place must be free. For example, a record now at
    // 2_1_1 restored to 1_1_1 is refused while another record holds 1_1_1.
    if (!current || !sameKey(*current, plan.key)) {
        if (auto held = store->findKey(kStockTable, keyColumn, plan.key))
            throw ToolError(store->name() + ": the place " + plan.key +
                            " is now held by the record " + *held +
                            "; nothing was restored (move or delete that record first)");
    }
    store->nameWriter();
    // plan.record is written, with `current` telling putRecord which row it replaces; an empty
    // `current` means there is none.
    store->putRecord(kStockTable, columns, plan.record, current);
    // The restore writes over nothing it has not seen: a change of the
    // record that another writer made since the history was read is in the
    // history now (it committed before this write reached the record), and
    // the whole restore is rolled back.  On a file the transaction holds the
    // write lock from its start, and no such change can come.
    std::vector<std::string> keys{plan.key};
    if (current)
        keys.push_back(*current);
    if (const std::optional<HistoryEntry> meanwhile = changedMeanwhile(
            store->readHistory(), seen.empty() ? 0 : seen.back().id, keys, plan.record))
        throw ToolError(store->name() + ": the record " + plan.key + " was changed meanwhile (" +
                        meanwhile->kind + " " + keyText(meanwhile->keyBefore) + " -> " +
                        keyText(meanwhile->keyAfter) + " at " + meanwhile->when + " UTC by " +
                        writerText(*meanwhile) +
                        "); nothing was restored (look at its history and restore again)");
    // The commit comes only after the meanwhile check passes; a throw before it leaves the restore
    // uncommitted.
    store->commit();
    out << "Restored the record " << plan.key << " in " << store->name() << " " << plan.asOf
        << " UTC";
    // The suffix tells the user whether the record was brought back from deletion or moved back
    // from another place.
    if (!current)
        out << " (it had been deleted)";
    else if (!sameKey(*current, plan.key))
        out << " (it was at " << *current << ")";
    out << "\n";
}

} // namespace rackbook
