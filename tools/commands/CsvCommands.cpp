// import-csv and export-csv: StockTable of a file or a server database to and
// from RFC 4180 text with a header row.  An import checks everything before it
// commits anything.
#include "commands/Commands.h"

#include "ToolError.h"
#include "commands/Arguments.h"
#include "csv/Csv.h"
#include "db/CellValue.h"
#include "db/PendingFile.h"
#include "db/Store.h"
#include "db/ToolIndexes.h"
#include "schema/Schema.h"

#include <fstream>
#include <sstream>

namespace rackbook {

namespace {

// The file is read in binary mode, so line endings reach parseCsv exactly as written; opening and
// reading happen before the import begins its transaction.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // Only badbit counts as a failure: reaching the end of the file is the expected way out of the
    // copy.
    if (in.bad())
        throw ToolError(path + ": read error");
    return text.str();
}

// Throws unless the header names the table's columns in the table's order.
void checkHeader(const std::string& csvPath, const CsvRecord& header,
                 const std::vector<Column>& columns) {
    // Only the positions both sides have are compared by name. For example, a header of 5 names
    // against a 7-column table compares 5 pairs, then the check below reports columns[5] as the
    // first one missing.
    std::size_t common = std::min(header.fields.size(), columns.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Names are matched position by position, so the right names in another order fail at the
        // first position that differs.
        if (!sameName(header.fields[i].text, columns[i].name))
            throw ToolError(csvPath + ": line " + std::to_string(header.line) + ": header column " +
                            std::to_string(i + 1) + " is \"" + header.fields[i].text +
                            "\" where the table has " + columns[i].name);
    }
    // When the header is shorter, `common` equals the header's size and is below columns.size(),
    // so columns[common] is the first column the header lacks.
    if (header.fields.size() < columns.size())
        throw ToolError(csvPath + ": line " + std::to_string(header.line) + ": the header has " +
                        std::to_string(header.fields.size()) + " columns, the table " +
                        std::to_string(columns.size()) + " (" + columns[common].name +
                        " is missing)");
    // When the header is longer, `common` is columns.size(), so header.fields[common] is the first
    // extra name.
    if (header.fields.size() > columns.size())
        throw ToolError(csvPath + ": line " + std::to_string(header.line) + ": the header has " +
                        std::to_string(header.fields.size()) + " columns, the table only " +
                        std::to_string(columns.size()) + " (\"" + header.fields[common].text +
                        "\" is extra)");
}

// The cells of one record; throws naming the line and the column at fault.
std::vector<CellValue> recordCells(const std::string& csvPath, const CsvRecord& record,
                                   const std::vector<Column>& columns) {
    std::string where = csvPath + ": line " + std::to_string(record.line) + ": ";
    // The header was already checked to match the table, so this count check also catches records
    // that are short or long against the header.
    if (record.fields.size() != columns.size())
        throw ToolError(where + "the record has " + std::to_string(record.fields.size()) +
                        " fields, the header " + std::to_string(columns.size()));
    std::vector<CellValue> cells;
    cells.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CsvField& field = record.fields[i];
        // An unquoted empty first field is refused, so a key cannot be left blank. In a Text or
        // Memo column, a quoted "" becomes empty text and an unquoted empty field becomes NULL. In
        // any other column, both become NULL.
        if (field.text.empty()) {
            if (i == 0 && !field.quoted)
                throw ToolError(where + columns[0].name + " is empty");
            bool text = columns[i].kind == ColumnKind::Text || columns[i].kind == ColumnKind::Memo;
            cells.push_back(field.quoted && text ? CellValue::ofText("") : CellValue::null());
            continue;
        }
        std::string error;
        // cellFromText parses the field by its column's kind and fills `error` when it returns
        // nothing. The error is then prefixed with the line and the column name.
        auto cell = cellFromText(columns[i].kind, field.text, error);
        if (!cell)
            throw ToolError(where + columns[i].name + ": " + error);
        cells.push_back(std::move(*cell));
    }
    return cells;
}

// The message for a record the database refused; `records` are the CSV's
// (the header first), and the writer counts the rows from 1.
ToolError refusedRecord(const std::string& csvPath, const std::vector<CsvRecord>& records,
                        const RowWriteError& error) {
    // Rows counted by the writer start at 1, and parsed record 0 is the header, so written row n
    // is records[n]. A row of 0 or one past the records has no line to name.
    if (error.row() == 0 || error.row() >= records.size())
        return ToolError(csvPath + ": " + error.what());
    const CsvRecord& record = records[error.row()];
    const std::string where = csvPath + ": line " + std::to_string(record.line) + ": ";
    // For a duplicate key, the message quotes the key as the CSV wrote it, from field 0 of that
    // record.
    if (error.duplicateKey())
        return ToolError(where + "the key \"" + record.fields[0].text +
                         "\" is already in the table");
    return ToolError(where + error.what());
}

// Writes the column names as the header, then every row of StockTable as read. `records` counts
// only the data rows, which exportCsvCommand reports afterwards.
void writeCsv(Store& store, const std::vector<Column>& columns, std::ostream& out,
              std::size_t& records) {
    std::vector<std::optional<std::string>> header;
    header.reserve(columns.size());
    for (const auto& column : columns)
        header.push_back(column.name);
    out << formatCsvRecord(header);
    store.readRows(kStockTable, columns, [&](const ExportRow& values) {
        out << formatCsvRecord(values);
        ++records;
    });
}

} // namespace

void importCsvCommand(const Words& args, std::ostream& out) {
    Arguments arguments("import-csv", args, {}, {"--replace"}, 2, 2);
    const std::string& csvPath = arguments.positional(1);
    std::unique_ptr<Store> store = openStore(arguments.positional(0), true);
    auto columns = store->readColumns(kStockTable);
    std::string text = readWholeFile(csvPath);
    // The whole text is parsed and its header checked before begin(), so a malformed file fails
    // with nothing written.
    CsvParseResult parsed = parseCsv(text);
    if (!parsed.ok())
        throw ToolError(csvPath + ": line " + std::to_string(parsed.errorLine) + ": " +
                        parsed.error);
    if (parsed.records.empty())
        throw ToolError(csvPath + ": is empty; it needs at least the header row");
    checkHeader(csvPath, parsed.records[0], columns);

    std::size_t count = 0;
    store->begin();
    store->nameWriter();
    // The --replace delete runs inside the same transaction as the inserts, so it is committed
    // only together with them.
    if (arguments.flag("--replace"))
        store->deleteAllRows(kStockTable);
    try {
        auto writer = store->insertInto(kStockTable, columns);
        // Starts at 1 to skip the header record.
        for (std::size_t r = 1; r < parsed.records.size(); ++r) {
            // recordCells throws ToolError, not RowWriteError, so its message, which already names
            // the line, passes the catch below unchanged.
            writer->write(recordCells(csvPath, parsed.records[r], columns));
            ++count;
        }
        writer->finish();
    } catch (const RowWriteError& e) {
        throw refusedRecord(csvPath, parsed.records, e);
    }
    // A table of the released layout may hold keys that differ only in case:
    // it gets the other indexes, and `index` names the keys to mend.
    const IndexReport indexes = addToolIndexes(*store, kStockTable, CaseVariantKeys::Skip);
    // The indexes are made before commit(), so they belong to the same transaction as the imported
    // rows.
    store->commit();
    store->close();
    out << "Imported " << count << " records from " << csvPath << " into " << kStockTable << " of "
        << store->name() << "\n";
    // skippedKey is empty when addToolIndexes made every index it was asked for.
    if (!indexes.skippedKey.empty())
        out << "Note: keys of " << kStockTable << " differ only in case, so the case-blind key "
            << indexes.skippedKey << " was not made; 'rackbook-db index' names them\n";
}

void exportCsvCommand(const Words& args, std::ostream& out) {
    Arguments arguments("export-csv", args, {}, {}, 1, 2);
    std::unique_ptr<Store> store = openStore(arguments.positional(0), false);
    auto columns = store->readColumns(kStockTable);
    std::size_t records = 0;
    // With no second word, or "-", the CSV goes to `out` and no summary line follows, so that
    // output is the CSV alone.
    if (arguments.positionalCount() < 2 || arguments.positional(1) == "-") {
        writeCsv(*store, columns, out, records);
        return;
    }
    // The CSV is written to the pending file's temporary path. file.commit() is reached only after
    // the stream has closed without error.
    PendingFile file(arguments.positional(1));
    {
        std::ofstream csv(file.tempPath(), std::ios::binary | std::ios::trunc);
        writeCsv(*store, columns, csv, records);
        // close() flushes the stream first, so a failed final write shows in the stream's state
        // before it is checked.
        csv.close();
        if (!csv)
            throw ToolError(file.target() + ": write error");
    }
    file.commit();
    out << "Exported " << records << " records from " << kStockTable << " of " << store->name()
        << " to " << file.target() << "\n";
}

} // namespace rackbook
