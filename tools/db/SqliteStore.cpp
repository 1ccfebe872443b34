// The Store of an SQLite file, over the wrappers of db/Sqlite.h; and the
// choice between a file and a server by the form of a location.
#include "db/Store.h"

#include "NumberText.h"
#include "db/PendingFile.h"
#include "db/Postgres.h"
#include "db/Sqlite.h"
#include "history/History.h"

#include "ServerAddress.h"
#include "StockHistory.h"
#include "StoredNumber.h"

#include <algorithm>
#include <cstdlib>

namespace rackbook {

namespace {

class SqliteRowWriter : public RowWriter {
public:
    SqliteRowWriter(Database& db, const std::string& sql, std::string name,
                    std::vector<std::string> declaredTypes)
        : db_(db), insert_(db, sql), name_(std::move(name)),
          declaredTypes_(std::move(declaredTypes)) {}

    void write(const std::vector<CellValue>& row) override {
        ++rows_;
        try {
            for (std::size_t i = 0; i < row.size(); ++i)
                bindCell(insert_, static_cast<int>(i + 1), row[i],
                         i < declaredTypes_.size() ? declaredTypes_[i] : std::string());
        } catch (const ToolError& e) {
            throw RowWriteError(rows_, false, e.what());
        }
        try {
            insert_.step();
        } catch (const ToolError& e) {
            const int code = sqlite3_extended_errcode(db_.handle());
            throw RowWriteError(
                rows_, code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE,
                e.what());
        }
        insert_.reset();
    }

    void finish() override {}

private:
    Database& db_;
    Statement insert_;
    std::string name_;
    std::vector<std::string> declaredTypes_; // of the file's columns, as written
    std::uint64_t rows_ = 0;
};

// Whether the column `key` of `columns` is declared COUNTER.
bool isCounterKey(const std::vector<Column>& columns, const std::string& key) {
    for (const Column& column : columns)
        if (column.name == key)
            return sameName(column.declaredType, "COUNTER");
    return false;
}

class SqliteStore : public Store {
public:
    SqliteStore(Database db, std::string name) : db_(std::move(db)), name_(std::move(name)) {}

    const std::string& name() const override { return name_; }

    bool hasTable(const std::string& table) override { return db_.hasTable(table); }

    std::vector<Column> readColumns(const std::string& table) override {
        return readTableColumns(db_, table);
    }

    std::vector<std::string> readPrimaryKey(const std::string& table) override {
        Statement info(db_, "SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
        info.bindText(1, table);
        std::vector<std::string> key;
        while (info.step())
            key.push_back(info.columnText(0));
        return key;
    }

    void begin() override { transaction_.emplace(db_); }

    void commit() override {
        if (named_) {
            db_.exec(mdblite::history::kSqliteClearWho);
            named_ = false;
        }
        if (transaction_)
            transaction_->commit();
        transaction_.reset();
    }

    void createTable(const std::string& table, const std::vector<Column>& columns,
                     const std::vector<std::string>& primaryKey) override {
        // An AutoNumber key numbers new rows after the largest stored, as
        // the driver's COUNTER does.
        const bool counterKey = primaryKey.size() == 1 && isCounterKey(columns, primaryKey[0]);
        // The tool's own layout keeps the statement it always had.
        if (!counterKey && primaryKey.size() == 1 && !columns.empty() &&
            primaryKey[0] == columns[0].name) {
            db_.exec(createTableSql(table, columns));
            return;
        }
        std::string sql = "CREATE TABLE " + quoteName(table) + " (";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += i ? ", " : "";
            if (counterKey && columns[i].name == primaryKey[0]) {
                sql += quoteName(columns[i].name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
                continue;
            }
            sql += fileColumnDefinition(columns[i], std::find(primaryKey.begin(), primaryKey.end(),
                                                              columns[i].name) != primaryKey.end());
        }
        if (!primaryKey.empty() && !counterKey) {
            sql += ", PRIMARY KEY (";
            for (std::size_t i = 0; i < primaryKey.size(); ++i)
                sql += (i ? ", " : "") + quoteName(primaryKey[i]);
            sql += ")";
        }
        db_.exec(sql + ")");
    }

    void deleteAllRows(const std::string& table) override {
        db_.exec("DELETE FROM " + quoteName(table));
    }

    std::unique_ptr<RowWriter> insertInto(const std::string& table,
                                          const std::vector<Column>& columns) override {
        // The file's own declarations tell how it keeps exact numbers.
        const std::vector<Column> stored = readColumns(table);
        std::vector<std::string> declared;
        for (const Column& column : columns) {
            const int at = findColumn(stored, column.name);
            declared.push_back(at < 0 ? std::string()
                                      : stored[static_cast<std::size_t>(at)].declaredType);
        }
        return std::make_unique<SqliteRowWriter>(db_, insertSql(table, columns), name_,
                                                 std::move(declared));
    }

    std::uint64_t countRows(const std::string& table) override {
        Statement count(db_, "SELECT count(*) FROM " + quoteName(table));
        count.step();
        return static_cast<std::uint64_t>(count.columnInt64(0));
    }

    void readRows(const std::string& table, const std::vector<Column>& columns,
                  const std::function<void(const ExportRow&)>& each) override {
        Statement select(db_, "SELECT * FROM " + quoteName(table) + " ORDER BY rowid");
        ExportRow values(columns.size());
        while (select.step()) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                values[i] = exportCell(select, static_cast<int>(i), columns[i]);
            each(values);
        }
    }

    std::vector<std::string> indexNames(const std::string& table) override {
        Statement list(db_, "SELECT name FROM pragma_index_list(?)");
        list.bindText(1, table);
        std::vector<std::string> names;
        while (list.step())
            names.push_back(list.columnText(0));
        return names;
    }

    bool hasCaseBlindUniqueIndex(const std::string& table, const std::string& column) override {
        Statement find(db_, "SELECT 1 FROM pragma_index_list(?1) AS l "
                            "WHERE l.\"unique\" AND NOT l.partial "
                            "AND (SELECT count(*) FROM pragma_index_xinfo(l.name) WHERE key) = 1 "
                            "AND EXISTS (SELECT 1 FROM pragma_index_xinfo(l.name) AS x "
                            "  WHERE x.key AND x.name = ?2 COLLATE NOCASE "
                            "  AND x.coll = 'NOCASE' COLLATE NOCASE)");
        find.bindText(1, table);
        find.bindText(2, column);
        return find.step();
    }

    std::vector<std::vector<std::string>> caseVariants(const std::string& table,
                                                       const std::string& column) override {
        Statement variants(
            db_, caseVariantsSql(quoteName(table), quoteName(column), "NOCASE", "BINARY"));
        std::vector<std::vector<std::string>> groups;
        std::string group;
        while (variants.step()) {
            if (groups.empty() || variants.columnText(0) != group) {
                group = variants.columnText(0);
                groups.emplace_back();
            }
            groups.back().push_back(variants.columnText(1));
        }
        return groups;
    }

    void createIndex(const std::string& table, const std::string& name,
                     const std::vector<Column>& columns, bool unique) override {
        // Every kind under NOCASE: the driver writes COLLATE NOCASE on the
        // ORDER BY, GROUP BY and MIN/MAX of any column and on comparisons with
        // text, and an index serves only terms of its own collation. Numbers
        // and dates order alike under it.
        std::string keys;
        for (const Column& column : columns)
            keys += (keys.empty() ? "" : ", ") + quoteName(column.name) + " COLLATE NOCASE";
        db_.exec(std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + quoteName(name) +
                 " ON " + quoteName(table) + " (" + keys + ")");
    }

    void dropIndex(const std::string&, const std::string& name) override {
        db_.exec("DROP INDEX " + quoteName(name)); // its statistics go with it
    }

    void updateStatistics(const std::string& table) override {
        db_.exec("ANALYZE " + quoteName(table));
    }

    void compact() override { db_.exec("VACUUM"); }

    bool hasHistory() override { return db_.hasTable(mdblite::history::kHistoryTable); }

    void enableHistory(const std::string& table) override {
        std::vector<std::string> names;
        for (const Column& column : readColumns(table))
            names.push_back(column.name);
        const std::vector<std::string> key = readPrimaryKey(table);
        for (const std::string& sql : mdblite::history::sqliteEnableStatements(
                 table, names, key.empty() ? names[0] : key[0]))
            db_.exec(sql);
    }

    void nameWriter() override {
        if (!db_.hasTable(mdblite::history::kWhoTable))
            return;
        Statement set(db_, mdblite::history::kSqliteSetWho);
        set.bindText(1, mdblite::history::currentWho());
        set.step();
        named_ = true;
    }

    std::vector<HistoryEntry> readHistory() override {
        using namespace mdblite::history;
        Statement select(
            db_, "SELECT " + quoteName(kIdColumn) + ", " + quoteName(kWhenColumn) + ", " +
                     quoteName(kWhoColumn) + ", " + quoteName(kKindColumn) + ", " +
                     quoteName(kKeyBeforeColumn) + ", " + quoteName(kKeyAfterColumn) + ", " +
                     quoteName(kRecordBeforeColumn) + ", " + quoteName(kRecordAfterColumn) +
                     " FROM " + quoteName(kHistoryTable) + " ORDER BY " + quoteName(kIdColumn));
        auto optional = [&](int column) -> std::optional<std::string> {
            if (select.columnIsNull(column))
                return std::nullopt;
            return select.columnText(column);
        };
        std::vector<HistoryEntry> entries;
        while (select.step()) {
            HistoryEntry entry;
            entry.id = select.columnInt64(0);
            entry.when = select.columnText(1);
            entry.who = optional(2);
            entry.kind = select.columnText(3);
            entry.keyBefore = optional(4);
            entry.keyAfter = optional(5);
            entry.recordBefore = optional(6);
            entry.recordAfter = optional(7);
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    std::uint64_t pruneHistory(const std::string& when) override {
        using namespace mdblite::history;
        Statement prune(db_, "DELETE FROM " + quoteName(kHistoryTable) + " WHERE " +
                                 quoteName(kWhenColumn) + " < ?");
        prune.bindText(1, when);
        prune.step();
        return static_cast<std::uint64_t>(sqlite3_changes64(db_.handle()));
    }

    std::optional<std::string> findKey(const std::string& table, const std::string& keyColumn,
                                       const std::string& key) override {
        Statement find(db_, "SELECT " + quoteName(keyColumn) + " FROM " + quoteName(table) +
                                " WHERE " + quoteName(keyColumn) + " = ?");
        find.bindText(1, key);
        if (!find.step())
            return std::nullopt;
        return find.columnText(0);
    }

    void putRecord(const std::string& table, const std::vector<Column>& columns,
                   const std::string& json, const std::optional<std::string>& at) override {
        const KeptFields fields = parseRecord(json);
        std::string sql;
        if (at) {
            sql = "UPDATE " + quoteName(table) + " SET ";
            for (std::size_t i = 0; i < columns.size(); ++i)
                sql += (i ? ", " : "") + quoteName(columns[i].name) + " = ?";
            sql += " WHERE " + quoteName(columns[0].name) + " = ?";
        } else {
            std::string names;
            std::string marks;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                names += (i ? ", " : "") + quoteName(columns[i].name);
                marks += i ? ", ?" : "?";
            }
            sql = "INSERT INTO " + quoteName(table) + " (" + names + ") VALUES (" + marks + ")";
        }
        Statement put(db_, sql);
        for (std::size_t i = 0; i < columns.size(); ++i)
            bindValue(put, static_cast<int>(i + 1), storage::findField(fields, columns[i].name),
                      columns[i].declaredType);
        if (at)
            put.bindText(static_cast<int>(columns.size() + 1), *at);
        put.step();
    }

    void selectRows(const std::string& table, const std::vector<std::string>& columns,
                    const Match& match, bool /*lock*/,
                    const std::function<void(const ExportRow&)>& each) override {
        std::string names;
        for (const std::string& column : columns)
            names += (names.empty() ? "" : ", ") + quoteName(column);
        Statement select(db_, "SELECT " + names + " FROM " + quoteName(table) + where(match));
        bindValues(select, match, 1);
        while (select.step()) {
            ExportRow row;
            for (int i = 0; i < static_cast<int>(columns.size()); ++i)
                row.push_back(select.columnIsNull(i) ? std::nullopt
                                                     : std::optional(select.columnText(i)));
            each(row);
        }
    }

    std::uint64_t updateRows(const std::string& table, const Match& set,
                             const Match& match) override {
        std::string assignments;
        for (const auto& [column, value] : set)
            assignments += (assignments.empty() ? "" : ", ") + quoteName(column) + " = ?";
        Statement update(db_, "UPDATE " + quoteName(table) + " SET " + assignments + where(match));
        bindValues(update, set, 1);
        bindValues(update, match, static_cast<int>(set.size()) + 1);
        update.step();
        return static_cast<std::uint64_t>(sqlite3_changes64(db_.handle()));
    }

    std::uint64_t deleteRows(const std::string& table, const Match& match) override {
        Statement remove(db_, "DELETE FROM " + quoteName(table) + where(match));
        bindValues(remove, match, 1);
        remove.step();
        return static_cast<std::uint64_t>(sqlite3_changes64(db_.handle()));
    }

    void close() override {
        transaction_.reset();
        db_.close();
    }

private:
    // " WHERE a = ? AND b = ?" for `match` (nothing when empty).
    static std::string where(const Match& match) {
        std::string sql;
        for (const auto& [column, value] : match)
            sql += (sql.empty() ? " WHERE " : " AND ") + quoteName(column) + " = ?";
        return sql;
    }

    static void bindValues(Statement& statement, const Match& values, int first) {
        for (std::size_t i = 0; i < values.size(); ++i)
            statement.bindText(first + static_cast<int>(i), values[i].second);
    }

    // A kept value as the file stores it: texts as texts, whole numbers as
    // integers, others as reals.
    // A kept value back into its column (`declaredType`: how the file keeps
    // it; a wide Decimal's hex digits go back as its 16 bytes).
    static void bindValue(Statement& statement, int index, const KeptValue* value,
                          const std::string& declaredType) {
        const std::optional<std::string> bytes =
            value && storage::storedFormOf(declaredType).kind == storage::StoredKind::Blob128
                ? storedBlobBytes(*value)
                : std::nullopt;
        if (!value || value->type == KeptValue::Type::Null) {
            statement.bindNull(index);
        } else if (bytes) {
            statement.bindBlob(index, *bytes);
        } else if (value->type == KeptValue::Type::Text) {
            statement.bindText(index, value->text);
        } else if (value->type == KeptValue::Type::Boolean) {
            statement.bindInt64(index, value->text == "true" ? 1 : 0);
        } else if (value->text.find_first_of(".eE") == std::string::npos) {
            statement.bindInt64(index, std::strtoll(value->text.c_str(), nullptr, 10));
        } else {
            statement.bindDouble(index, storage::leadingDouble(value->text).value_or(0.0));
        }
    }

    Database db_;
    std::string name_;
    std::optional<Transaction> transaction_;
    bool named_ = false; // this process is named in StockHistoryWho
};

} // namespace

bool isServerLocation(const std::string& location) {
    return storage::isServerAddress(location);
}

std::unique_ptr<Store> openStore(const std::string& location, bool writable) {
    if (isServerLocation(location))
        return openServerStore(location);
    return std::make_unique<SqliteStore>(Database::openExisting(location, writable), location);
}

struct NewTable::PendingFileHolder {
    explicit PendingFileHolder(const std::string& target) : file(target) {}
    PendingFile file;
};

NewTable::NewTable(const std::string& location, const std::string& table)
    : NewTable(location, std::vector<std::string>{table}) {}

NewTable::NewTable(const std::string& location, const std::vector<std::string>& tables)
    : tables_(tables) {
    if (isServerLocation(location)) {
        store_ = openServerStore(location);
        name_ = store_->name();
        store_->begin();
        for (const std::string& table : tables)
            if (store_->hasTable(table))
                throw ToolError(name_ + ": already has a table " + table +
                                "; it is left as it is (choose another database)");
        return;
    }
    file_ = std::make_unique<PendingFileHolder>(location);
    name_ = file_->file.target();
    store_ = std::make_unique<SqliteStore>(Database::openNew(file_->file.tempPath()), name_);
    store_->begin();
}

NewTable::~NewTable() = default;

void NewTable::commit() {
    // A new StockTable keeps its history from the start: its first records
    // are where it begins, not changes.
    for (const std::string& table : tables_)
        if (sameName(table, kStockTable))
            store_->enableHistory(table);
    store_->commit();
    store_->close();
    if (file_)
        file_->file.commit();
}

} // namespace rackbook
