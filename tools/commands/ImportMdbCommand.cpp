// import-mdb SOURCE TARGET: tables of a Microsoft Access file (.mdb or
// .accdb, only ever read) made anew in a new file or in an existing database
// on a server, losing nothing: column order, names and types, the primary
// key, NULLs, whole texts, every Date/Time value (converted here from its
// stored day number) and Currency and Decimal values as exact decimals.  One
// table (--table), every user table (--all), and one table brought in as
// StockTable in the program's layout (--as-stock), all or nothing; and the
// listing of a file's tables and columns (--list) for a program that asks
// its user what to bring over.
#include "commands/Commands.h"

#include "NumberText.h"
#include "ToolError.h"
#include "commands/Arguments.h"
#include "db/PendingFile.h"
#include "db/Store.h"
#include "db/ToolIndexes.h"
#include "mdb/AccessDefaults.h"
#include "mdb/AccessTable.h"
#include "mdb/AccessTypes.h"
#include "mdb/StockPlan.h"
#include "schema/DateText.h"
#include "schema/Schema.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace rackbook {

namespace {

// A source column and what becomes of it.
struct ColumnPlan {
    AccessColumn source;
    CarriedType carried;
    CarriedDefault defaultValue;
    std::uint64_t valuesLeftOut = 0; // unsupported values met, with --skip-unsupported
    std::uint64_t emptyRequired = 0; // records that leave a Required column empty
};

Column carriedColumn(const ColumnPlan& plan) {
    return carriedColumnOf(plan.source, plan.carried, plan.emptyRequired);
}

// An Access index that could not be made, and why.
struct IndexLeftOut {
    std::string name;
    std::string why;
};

// A table to bring over, and the name it gets.
struct TableJob {
    std::string accessName;
    std::string targetName;
    bool asStock = false;
};

struct ImportOptions {
    bool skip = false;               // --skip-unsupported
    bool progress = false;           // --progress
    std::vector<std::string> places; // --places, for the table brought in as StockTable
    std::optional<std::string> date; // --date
};

// What became of one table.
struct TableResult {
    std::string accessName;
    std::string targetName;
    std::uint64_t records = 0;
    std::size_t columns = 0;
    std::vector<ColumnPlan> plan;
    std::vector<PlaceClash> clashes;
    std::uint64_t emptyDates = 0; // StockTable's records given the empty date
    std::vector<IndexLeftOut> indexesLeftOut;
};

// The machine-readable progress lines of --progress, for a program that
// runs the import and shows how far it is: "progress DONE TOTAL TABLE",
// records counted over every table, written when a table starts, every
// kStep records and once at the end (DONE = TOTAL), each line flushed.
class Progress {
public:
    Progress(std::ostream& out, bool on, std::uint64_t total) : out_(out), on_(on), total_(total) {}

    void startTable(const std::string& table) { line(table); }
    void record(const std::string& table) {
        ++done_;
        if (done_ % kStep == 0)
            line(table);
    }
    void finish() {
        done_ = total_ > done_ ? total_ : done_;
        line("");
    }

private:
    static constexpr std::uint64_t kStep = 1000;
    void line(const std::string& table) {
        if (!on_)
            return;
        out_ << "progress " << done_ << " " << total_ << (table.empty() ? "" : " ") << table
             << std::endl;
    }
    std::ostream& out_;
    bool on_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
};

// The date the program stores for an empty date.
const char* const kEmptyDate = "1900-04-24 00:00:00";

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
    case AccessValue::Kind::Bytes:
        return CellValue::ofBinary(value.text);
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

// The text a place value gives the record's key.
std::string placeText(const AccessValue& value) {
    switch (value.kind) {
    case AccessValue::Kind::Integer:
        return std::to_string(value.integer);
    case AccessValue::Kind::Real:
        return formatReal(value.real);
    case AccessValue::Kind::Text:
    case AccessValue::Kind::Exact:
        return value.text;
    default:
        return "";
    }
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

// How the rows of one table are written: the carried columns as they are,
// or StockTable's layout over them.
class TableShape {
public:
    TableShape(const std::vector<ColumnPlan>& plan, const TableJob& job,
               const ImportOptions& options) {
        for (std::size_t i = 0; i < plan.size(); ++i)
            if (plan[i].carried.supported) {
                carriedAt_.push_back(i);
                carried_.push_back(carriedColumn(plan[i]));
            }
        if (carried_.empty())
            throw ToolError("it has no column that can be carried");
        if (job.asStock && !(options.places.empty() && hasStockLayout(carried_))) {
            if (options.places.empty())
                throw ToolError("it does not have StockTable's layout; name its place columns "
                                "with --places A,B,C (and its date column with --date D)");
            stock_ = planStockTable(carried_, options.places, options.date);
            dateAt_ = static_cast<std::size_t>(findColumn(stock_->columns, kDateColumn));
        }
    }

    const std::vector<Column>& columns() const { return stock_ ? stock_->columns : carried_; }

    std::vector<std::string> primaryKey(const AccessTable& source) const {
        if (stock_)
            return {kKeyColumn};
        return source.primaryKey();
    }

    void cells(const std::vector<AccessValue>& values, const std::vector<ColumnPlan>& plan,
               std::uint64_t row, std::vector<CellValue>& out) {
        out.clear();
        if (!stock_) {
            for (std::size_t at : carriedAt_)
                out.push_back(cellOf(values[at], plan[at], row));
            return;
        }
        for (const StockSource& source : stock_->sources) {
            if (out.size() == dateAt_) {
                out.push_back(dateOf(source, values, plan, row));
                continue;
            }
            switch (source.kind) {
            case StockSource::Kind::Key:
                out.push_back(CellValue::ofText(
                    keys_.keyFor(placeOf(values, 0), placeOf(values, 1), placeOf(values, 2))));
                break;
            case StockSource::Kind::Empty:
                out.push_back(CellValue::null());
                break;
            case StockSource::Kind::Column: {
                std::size_t at = carriedAt_[source.column];
                out.push_back(cellOf(values[at], plan[at], row));
                break;
            }
            }
        }
    }

    const std::vector<PlaceClash>& clashes() const { return keys_.clashes(); }
    std::uint64_t emptyDates() const { return emptyDates_; }

private:
    // The record's Dates_ID: a record without a date gets the program's
    // empty date, as a save of an empty date does, so that the listing
    // (which shows no record whose date is NULL) shows it.
    CellValue dateOf(const StockSource& source, const std::vector<AccessValue>& values,
                     const std::vector<ColumnPlan>& plan, std::uint64_t row) {
        if (source.kind == StockSource::Kind::Column) {
            std::size_t at = carriedAt_[source.column];
            CellValue date = cellOf(values[at], plan[at], row);
            if (date.type != CellValue::Type::Null)
                return date;
        }
        ++emptyDates_;
        return CellValue::ofText(kEmptyDate);
    }

    std::string placeOf(const std::vector<AccessValue>& values, int place) const {
        if (stock_->places[place] == kAddedPlace)
            return "";
        return placeText(values[carriedAt_[stock_->places[place]]]);
    }

    std::vector<std::size_t> carriedAt_; // plan index of each carried column
    std::vector<Column> carried_;
    std::optional<StockPlan> stock_;
    std::size_t dateAt_ = SIZE_MAX; // Dates_ID among the new columns
    PlaceKeys keys_;
    std::uint64_t emptyDates_ = 0;
};

// Counts the records that leave each Required column empty, reading the
// table once more: a column that some record leaves empty cannot refuse NULL
// in the new table without losing that record.
void countEmptyRequired(const std::string& sourcePath, const AccessTable& source,
                        std::vector<ColumnPlan>& plan) {
    const bool anyRequired = std::any_of(plan.begin(), plan.end(), [](const ColumnPlan& column) {
        return column.source.required && column.carried.supported;
    });
    if (!anyRequired)
        return;
    AccessTable again(sourcePath, source.name());
    std::vector<AccessValue> values;
    while (again.nextRow(values))
        for (std::size_t i = 0; i < plan.size(); ++i)
            if (plan[i].source.required && values[i].kind == AccessValue::Kind::Null)
                ++plan[i].emptyRequired;
}

// Makes the Access table's indexes on the new table, through the same
// Store::createIndex as the tool's own, each named after its table
// ("Parts_ByName") since a file's index names are shared by all its tables.
// An index over a column that was not brought over, or one the database
// refuses (a unique one whose columns hold duplicates), is left out and
// named; the others are made.
std::vector<IndexLeftOut> addAccessIndexes(const AccessTable& source, Store& target,
                                           const std::string& table,
                                           const std::vector<Column>& columns) {
    std::vector<IndexLeftOut> leftOut;
    for (const AccessIndex& index : source.indexes()) {
        std::vector<Column> keys;
        std::string missing;
        for (const std::string& name : index.columns) {
            const int at = findColumn(columns, name);
            if (at < 0)
                missing = name;
            else
                keys.push_back(columns[static_cast<std::size_t>(at)]);
        }
        if (!missing.empty()) {
            leftOut.push_back({index.name, "its column " + missing + " was not brought over"});
            continue;
        }
        try {
            target.createIndex(table, table + "_" + index.name, keys, index.unique);
        } catch (const ToolError& e) {
            leftOut.push_back({index.name, e.what()});
        }
    }
    return leftOut;
}

TableResult copyTable(const std::string& sourcePath, AccessTable& source, Store& target,
                      const TableJob& job, const ImportOptions& options, Progress& progress) {
    TableResult result{source.name(), job.targetName, 0, 0, {}, {}, 0, {}};
    for (const auto& column : source.columns()) {
        const CarriedType carried = carriedTypeOf(column);
        result.plan.push_back(
            {column, carried,
             carried.supported
                 ? readAccessDefault(column.defaultValue, kindOfDeclaredType(carried.declaredType))
                 : CarriedDefault{},
             0, 0});
    }
    countEmptyRequired(sourcePath, source, result.plan);
    TableShape shape(result.plan, job, options);
    const std::vector<Column>& columns = shape.columns();
    result.columns = columns.size();

    progress.startTable(job.targetName);
    target.createTable(job.targetName, columns, shape.primaryKey(source));
    {
        auto writer = target.insertInto(job.targetName, columns);
        std::vector<AccessValue> values;
        std::vector<CellValue> cells;
        try {
            while (source.nextRow(values)) {
                ++result.records;
                checkUnsupported(result.plan, values, result.records, options.skip);
                shape.cells(values, result.plan, result.records, cells);
                writer->write(cells);
                progress.record(job.targetName);
            }
            writer->finish();
        } catch (const RowWriteError& e) {
            throw ToolError((e.row() ? rowName(e.row()) + ": " : std::string()) + e.what());
        }
    }
    const std::uint64_t written = target.countRows(job.targetName);
    if (written != result.records || written != source.storedRowCount())
        throw ToolError("the record counts disagree: the source table keeps " +
                        std::to_string(source.storedRowCount()) + ", " +
                        std::to_string(result.records) + " were read and " +
                        std::to_string(written) + " written (is the file damaged?)");
    if (!options.skip)
        refuseEmptyUnsupported(result.plan);
    // The program reads StockTable alone; another table gets no indexes.
    result.indexesLeftOut = addAccessIndexes(source, target, job.targetName, columns);
    if (sameName(job.targetName, kStockTable))
        addToolIndexes(target, job.targetName);
    result.clashes = shape.clashes();
    result.emptyDates = shape.emptyDates();
    return result;
}

void reportLeftOut(const TableResult& table, std::ostream& out) {
    for (const auto& column : table.plan) {
        if (column.carried.supported)
            continue;
        out << "Left out: column " << column.source.name << " of table " << table.accessName << " ("
            << column.carried.accessName << ", which cannot be carried; " << column.valuesLeftOut
            << " values)\n";
    }
}

// The defaults, Required properties and indexes of the table that did not
// come over as they were.
void reportProperties(const TableResult& table, std::ostream& out) {
    for (const auto& column : table.plan) {
        if (column.defaultValue.leftOut)
            out << "Not brought over: the default value " << column.source.defaultValue
                << " of column " << column.source.name << " of table " << table.accessName
                << " (an expression only Access evaluates, or one that does not suit the "
                   "column)\n";
        if (column.source.required && column.emptyRequired > 0 && column.carried.supported)
            out << "Not brought over: Required of column " << column.source.name << " of table "
                << table.accessName << " (" << column.emptyRequired
                << " records leave it empty; it takes NULL in the copy)\n";
    }
    for (const IndexLeftOut& index : table.indexesLeftOut)
        out << "Not brought over: index " << index.name << " of table " << table.accessName << " ("
            << index.why << ")\n";
}

void reportClashes(const TableResult& table, std::ostream& out) {
    if (table.clashes.empty())
        return;
    out << "Places held by more than one record of " << table.accessName
        << " (each later one keeps its place under a key with a suffix):\n";
    for (const PlaceClash& clash : table.clashes)
        out << "  record " << clash.record << ": " << clash.place << " -> " << clash.key << "\n";
}

// The tables to bring over, in the order of the file.
std::vector<TableJob> chooseTables(const std::string& sourcePath, const Arguments& arguments,
                                   std::uint64_t& records) {
    const std::optional<std::string> stock = arguments.value("--as-stock");
    const bool all = arguments.flag("--all");
    std::vector<TableJob> jobs;
    records = 0;
    const std::string wanted =
        stock ? *stock : arguments.value("--table").value_or(std::string(kStockTable));
    bool found = false;
    std::string names;
    for (const AccessTableEntry& entry : listAccessTables(sourcePath)) {
        names += (names.empty() ? "" : ", ") + entry.name;
        const bool isWanted = sameName(entry.name, wanted);
        found = found || isWanted;
        if (!all && !isWanted)
            continue;
        if (stock && !isWanted && sameName(entry.name, kStockTable))
            throw ToolError(sourcePath + ": has a table " + entry.name + " of its own besides " +
                            *stock + "; bring it over without --as-stock");
        jobs.push_back({entry.name, stock && isWanted ? std::string(kStockTable) : entry.name,
                        stock && isWanted});
        records += entry.records;
    }
    if (!found && (stock || !all))
        throw ToolError(sourcePath + ": has no table " + wanted +
                        " (its tables: " + (names.empty() ? "none" : names) +
                        "); choose one with " + (stock ? "--as-stock" : "--table"));
    if (jobs.empty())
        throw ToolError(sourcePath + ": has no user tables to bring over");
    return jobs;
}

ImportOptions readOptions(const Arguments& arguments) {
    ImportOptions options;
    options.skip = arguments.flag("--skip-unsupported");
    options.progress = arguments.flag("--progress");
    const bool stock = arguments.value("--as-stock").has_value();
    if (arguments.value("--table") && (stock || arguments.flag("--all")))
        throw UsageError("import-mdb: --table names one table; leave it out with --all or "
                         "--as-stock");
    if (!stock && (arguments.value("--places") || arguments.value("--date")))
        throw UsageError("import-mdb: --places and --date go with --as-stock");
    if (arguments.value("--date") && !arguments.value("--places"))
        throw UsageError("import-mdb: --date goes with --places");
    if (auto places = arguments.value("--places"))
        options.places = parsePlaceNames(*places);
    options.date = arguments.value("--date");
    return options;
}

std::vector<std::string> targetNames(const std::vector<TableJob>& jobs) {
    std::vector<std::string> names;
    names.reserve(jobs.size());
    for (const TableJob& job : jobs)
        names.push_back(job.targetName);
    return names;
}

void reportSummary(const std::vector<TableResult>& results, const std::string& sourcePath,
                   const std::string& targetName, std::ostream& out) {
    std::uint64_t records = 0;
    for (const TableResult& result : results)
        records += result.records;
    out << "Brought " << results.size() << (results.size() == 1 ? " table" : " tables") << " with "
        << records << " records from " << sourcePath << " into " << targetName << "\n";
    for (const TableResult& result : results) {
        reportLeftOut(result, out);
        reportProperties(result, out);
        reportClashes(result, out);
        if (result.emptyDates > 0)
            out << result.emptyDates << " records of " << result.accessName
                << " had no date: their Dates_ID is 1900-04-24, the program's empty date\n";
    }
}

// What a column can be in StockTable's layout: a place (text or a number),
// the date (Date/Time), or neither.
const char* stockRole(const CarriedType& carried) {
    if (!carried.supported)
        return "-";
    switch (kindOfDeclaredType(carried.declaredType)) {
    case ColumnKind::Text:
    case ColumnKind::Integer:
    case ColumnKind::Double:
        return "place";
    case ColumnKind::DateTime:
        return "date";
    default:
        return "-";
    }
}

// The listing of --list: for each user table a line
// "table<TAB>RECORDS<TAB>LAYOUT<TAB>NAME" (LAYOUT "stock" when the table
// already has StockTable's layout, else "other"), then one line
// "column<TAB>ACCESS TYPE<TAB>ROLE<TAB>NAME" per column (ROLE "place",
// "date" or "-").  Names come last, as Access names hold no tab or line end.
void listTables(const std::string& sourcePath, std::ostream& out) {
    for (const AccessTableEntry& entry : listAccessTables(sourcePath)) {
        AccessTable table(sourcePath, entry.name);
        std::vector<Column> carried;
        std::string columnLines;
        for (const AccessColumn& column : table.columns()) {
            const CarriedType type = carriedTypeOf(column);
            if (type.supported)
                carried.push_back(
                    Column{column.name, kindOfDeclaredType(type.declaredType), type.declaredType});
            columnLines +=
                "column\t" + type.accessName + "\t" + stockRole(type) + "\t" + column.name + "\n";
        }
        out << "table\t" << entry.records << "\t" << (hasStockLayout(carried) ? "stock" : "other")
            << "\t" << entry.name << "\n"
            << columnLines;
    }
    out << std::flush;
}

} // namespace

void importMdbCommand(const Words& args, std::ostream& out) {
    Arguments arguments("import-mdb", args, {"--table", "--as-stock", "--places", "--date"},
                        {"--skip-unsupported", "--all", "--progress", "--list"}, 1, 2);
    const std::string& sourcePath = arguments.positional(0);
    if (arguments.flag("--list")) {
        if (arguments.positionalCount() != 1 || args.size() != 2)
            throw UsageError("import-mdb: --list takes the Access file alone");
        listTables(sourcePath, out);
        return;
    }
    if (arguments.positionalCount() != 2)
        throw UsageError("import-mdb: name the Access file and the new database");
    const std::string& targetPath = arguments.positional(1);
    const ImportOptions options = readOptions(arguments);
    const bool several = arguments.flag("--all") || arguments.value("--as-stock");

    // A file target is refused at once when it exists; the Access file is
    // read before a server is asked for anything.
    if (!isServerLocation(targetPath))
        PendingFile::refuseExisting(targetPath);
    std::uint64_t records = 0;
    const std::vector<TableJob> jobs = chooseTables(sourcePath, arguments, records);
    NewTable target(targetPath, targetNames(jobs));
    Progress progress(out, options.progress, records);

    std::vector<TableResult> results;
    for (const TableJob& job : jobs) {
        AccessTable source(sourcePath, job.accessName);
        try {
            results.push_back(
                copyTable(sourcePath, source, target.store(), job, options, progress));
        } catch (const ToolError& e) {
            throw ToolError(sourcePath + ", table " + source.name() + ": " + e.what());
        }
    }
    target.commit();
    progress.finish();

    for (const TableResult& result : results)
        out << "Imported " << result.records << " records and " << result.columns
            << " columns of table " << result.accessName << " from " << sourcePath << " into "
            << target.name() << (result.targetName != result.accessName ? " as " : "")
            << (result.targetName != result.accessName ? result.targetName : "") << "\n";
    if (several) {
        reportSummary(results, sourcePath, target.name(), out);
        return;
    }
    reportLeftOut(results[0], out);
    reportProperties(results[0], out);
    if (results[0].targetName != kStockTable)
        out << "Note: the program reads the table " << kStockTable << "; this database holds "
            << results[0].targetName << "\n";
}

} // namespace rackbook
