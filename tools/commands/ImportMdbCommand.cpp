// import-mdb SOURCE.mdb TARGET [--table NAME] [--skip-unsupported]: a new
// table (in a new file, or in an existing database on a server) made from one
// table of a Microsoft Access file, losing nothing: column order, names and
// types, the primary key, NULLs, whole texts and every Date/Time value,
// converted here from its stored day number.
#include "commands/Commands.h"

#include "NumberText.h"
#include "ToolError.h"
#include "commands/Arguments.h"
#include "db/Store.h"
#include "db/ToolIndexes.h"
#include "mdb/AccessTable.h"
#include "mdb/AccessTypes.h"
#include "schema/DateText.h"
#include "schema/Schema.h"

#include <algorithm>
#include <cstdio>

namespace rackbook {

namespace {

// A source column and what becomes of it.
struct ColumnPlan {
    AccessColumn source;
    CarriedType carried;
    std::uint64_t valuesLeftOut = 0; // unsupported values met, with --skip-unsupported
};

// The columns of the new table: those that can be carried, in source order.
std::vector<Column> carriedColumns(const std::vector<ColumnPlan>& plan) {
    std::vector<Column> columns;
    for (const auto& column : plan)
        if (column.carried.supported)
            columns.push_back(Column{column.source.name,
                                     kindOfDeclaredType(column.carried.declaredType),
                                     column.carried.declaredType});
    return columns;
}

std::string rowName(std::uint64_t row) {
    return "row " + std::to_string(row);
}

CellValue cellOf(const AccessValue& value, const ColumnPlan& column, std::uint64_t row) {
    switch (value.kind) {
    case AccessValue::Kind::Null:
        return CellValue::null();
    case AccessValue::Kind::Text:
        return CellValue::ofText(value.text);
    case AccessValue::Kind::Integer:
        return CellValue::ofInteger(value.integer);
    case AccessValue::Kind::Real:
        return CellValue::ofReal(value.real);
    case AccessValue::Kind::Exact:
        return CellValue::ofExact(value.text);
    case AccessValue::Kind::Days: {
        auto date = dateTimeFromAccessDays(value.real);
        if (!date) {
            const std::string number = storage::doubleText(value.real, 17);
            throw ToolError(rowName(row) + ", column " + column.source.name +
                            ": the Date/Time value " + number + " lies outside years 1 to 9999");
        }
        return CellValue::ofText(storage::storedDateTimeText(*date));
    }
    case AccessValue::Kind::Unsupported:
        break;
    }
    throw ToolError(rowName(row) + ", column " + column.source.name + ": a value of type " +
                    column.carried.accessName + " cannot be carried");
}

// Refuses a column left over that cannot be carried, unless it may be left out.
void checkUnsupported(std::vector<ColumnPlan>& plan, const std::vector<AccessValue>& values,
                      std::uint64_t row, bool skip) {
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].carried.supported || values[i].kind == AccessValue::Kind::Null)
            continue;
        if (!skip)
            throw ToolError(rowName(row) + ", column " + plan[i].source.name +
                            ": a value of type " + plan[i].carried.accessName +
                            " cannot be carried (give --skip-unsupported to leave the column out)");
        ++plan[i].valuesLeftOut;
    }
}

struct ImportCounts {
    std::uint64_t records = 0;
    std::size_t columns = 0;
};

ImportCounts copyTable(AccessTable& source, Store& target, std::vector<ColumnPlan>& plan,
                       bool skip) {
    ImportCounts counts;
    const std::vector<Column> columns = carriedColumns(plan);
    counts.columns = columns.size();
    if (counts.columns == 0)
        throw ToolError("table " + source.name() + " has no column that can be carried");

    target.createTable(source.name(), columns, source.primaryKey());
    {
        auto writer = target.insertInto(source.name(), columns);
        std::vector<AccessValue> values;
        std::vector<CellValue> cells;
        try {
            while (source.nextRow(values)) {
                ++counts.records;
                checkUnsupported(plan, values, counts.records, skip);
                cells.clear();
                for (std::size_t i = 0; i < plan.size(); ++i)
                    if (plan[i].carried.supported)
                        cells.push_back(cellOf(values[i], plan[i], counts.records));
                writer->write(cells);
            }
            writer->finish();
        } catch (const RowWriteError& e) {
            throw ToolError((e.row() ? rowName(e.row()) + ": " : std::string()) + e.what());
        }
    }
    const std::uint64_t written = target.countRows(source.name());
    if (written != counts.records || written != source.storedRowCount())
        throw ToolError("the record counts disagree: the source table keeps " +
                        std::to_string(source.storedRowCount()) + ", " +
                        std::to_string(counts.records) + " were read and " +
                        std::to_string(written) + " written");
    return counts;
}

void reportLeftOut(const std::vector<ColumnPlan>& plan, std::ostream& out) {
    for (const auto& column : plan) {
        if (column.carried.supported)
            continue;
        out << "Left out: column " << column.source.name << " (" << column.carried.accessName
            << ", " << column.valuesLeftOut << " values)\n";
    }
}

// A column that cannot be carried and held no value still may not vanish
// silently.
void refuseEmptyUnsupported(const std::vector<ColumnPlan>& plan) {
    for (const auto& column : plan)
        if (!column.carried.supported)
            throw ToolError("column " + column.source.name + " has the type " +
                            column.carried.accessName +
                            ", which cannot be carried (no row holds a value; give "
                            "--skip-unsupported to leave the column out)");
}

} // namespace

void importMdbCommand(const Words& args, std::ostream& out) {
    Arguments arguments("import-mdb", args, {"--table"}, {"--skip-unsupported"}, 2, 2);
    const std::string& sourcePath = arguments.positional(0);
    std::string tableName = arguments.value("--table").value_or(kStockTable);
    bool skip = arguments.flag("--skip-unsupported");

    // A file target is refused at once when it exists; the Access file is
    // read before a server is asked for anything.
    std::unique_ptr<NewTable> target;
    if (!isServerLocation(arguments.positional(1)))
        target = std::make_unique<NewTable>(arguments.positional(1), tableName);
    AccessTable source(sourcePath, tableName);
    if (!target)
        target = std::make_unique<NewTable>(arguments.positional(1), source.name());
    std::vector<ColumnPlan> plan;
    for (const auto& column : source.columns())
        plan.push_back(
            {column, carriedTypeOf(column.type, column.textChars, column.precision, column.scale)});

    ImportCounts counts;
    try {
        counts = copyTable(source, target->store(), plan, skip);
    } catch (const ToolError& e) {
        throw ToolError(sourcePath + ", table " + source.name() + ": " + e.what());
    }
    if (!skip)
        refuseEmptyUnsupported(plan);
    // The program reads StockTable alone; another table gets no indexes.
    if (sameName(source.name(), kStockTable))
        addToolIndexes(target->store(), source.name());
    target->commit();

    out << "Imported " << counts.records << " records and " << counts.columns
        << " columns of table " << source.name() << " from " << sourcePath << " into "
        << target->name() << "\n";
    reportLeftOut(plan, out);
    if (source.name() != kStockTable)
        out << "Note: the program reads the table " << kStockTable << "; this database holds "
            << source.name() << "\n";
}

} // namespace rackbook
