// copy SOURCE TARGET: StockTable with every record, from a file to a server
// database, from a server back into a new file (or file to file, server to
// server), all or nothing: the target appears only when every record is in
// and the counts agree.  The grids kept in StockGrids come along.
#include "commands/Commands.h"

#include "ToolError.h"
#include "commands/Arguments.h"
#include "db/Store.h"
#include "db/ToolIndexes.h"
#include "schema/Schema.h"

#include "GridTable.h"

namespace rackbook {

namespace {

// A stored row read back from its export texts; the texts of every kind read
// back exactly (dates, shortest exact numbers, yes/no as 1 or 0).
std::vector<CellValue> cellsOf(const ExportRow& row, const std::vector<Column>& columns,
                               std::uint64_t record) {
    std::vector<CellValue> cells;
    cells.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool text =
            columns[i].kind == ColumnKind::Text || columns[i].kind == ColumnKind::Memo;
        if (!row[i] || (row[i]->empty() && text)) {
            cells.push_back(row[i] ? CellValue::ofText("") : CellValue::null());
            continue;
        }
        std::string error;
        auto cell = cellFromText(columns[i].kind, *row[i], error);
        if (!cell)
            throw ToolError("record " + std::to_string(record) + ", column " + columns[i].name +
                            ": " + error);
        cells.push_back(std::move(*cell));
    }
    return cells;
}

// The table `table` of `source`, when it has one, made in `target` with
// every row (inside the target's transaction); how many rows.
std::uint64_t copySmallTable(Store& source, Store& target, const std::string& table) {
    if (!source.hasTable(table))
        return 0;
    const std::vector<Column> columns = source.readColumns(table);
    target.createTable(table, columns, source.readPrimaryKey(table));
    std::uint64_t rows = 0;
    auto writer = target.insertInto(table, columns);
    source.readRows(table, columns, [&](const ExportRow& row) {
        ++rows;
        writer->write(cellsOf(row, columns, rows));
    });
    writer->finish();
    return rows;
}

} // namespace

void copyCommand(const Words& args, std::ostream& out) {
    Arguments arguments("copy", args, {}, {}, 2, 2);
    std::unique_ptr<Store> source = openStore(arguments.positional(0), false);
    const std::vector<Column> columns = source->readColumns(kStockTable);
    const std::vector<std::string> key = source->readPrimaryKey(kStockTable);

    NewTable target(arguments.positional(1), kStockTable);
    target.store().createTable(kStockTable, columns, key);
    std::uint64_t records = 0;
    try {
        auto writer = target.store().insertInto(kStockTable, columns);
        source->readRows(kStockTable, columns, [&](const ExportRow& row) {
            ++records;
            writer->write(cellsOf(row, columns, records));
        });
        writer->finish();
    } catch (const RowWriteError& e) {
        throw ToolError(target.name() + ": " +
                        (e.row() ? "record " + std::to_string(e.row()) + ": " : std::string()) +
                        e.what() + "; nothing was copied");
    } catch (const ToolError& e) {
        throw ToolError(std::string(e.what()) + "; nothing was copied");
    }
    const std::uint64_t written = target.store().countRows(kStockTable);
    if (written != records)
        throw ToolError("the record counts disagree: " + std::to_string(records) + " read from " +
                        source->name() + ", " + std::to_string(written) + " in " + target.name() +
                        "; nothing was copied");
    std::uint64_t settings = 0;
    try {
        settings = copySmallTable(*source, target.store(), grids::kGridTable);
    } catch (const ToolError& e) {
        throw ToolError(std::string(grids::kGridTable) + ": " + e.what() + "; nothing was copied");
    }
    addToolIndexes(target.store(), kStockTable);
    target.commit();
    out << "Copied " << records << " records of " << kStockTable << " from " << source->name()
        << " to " << target.name() << "\n";
    if (settings > 0)
        out << "Copied " << settings << (settings == 1 ? " grid" : " grids") << " kept in "
            << grids::kGridTable << "\n";
}

} // namespace rackbook
