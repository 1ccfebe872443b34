// demo DATABASE --records N [--seed S]: a new StockTable with N made-up stock
// records in the default layout, written in one transaction: in a new file,
// or in an existing database on a server.
#include "commands/Commands.h"

#include "ToolError.h"
#include "commands/Arguments.h"
#include "db/Store.h"
#include "db/ToolIndexes.h"
#include "demo/Demo.h"
#include "schema/Schema.h"

namespace rackbook {

namespace {

void writeDemo(Store& store, std::uint64_t records, std::uint64_t seed) {
    auto columns = defaultStockColumns();
    store.createTable(kStockTable, columns, {columns[0].name});
    auto writer = store.insertInto(kStockTable, columns);
    DemoGenerator generator(seed);
    std::vector<CellValue> cells(columns.size());
    for (std::uint64_t n = 0; n < records; ++n) {
        DemoRecord record = generator.next();
        for (std::size_t i = 0; i < record.size(); ++i)
            cells[i] = record[i] ? CellValue::ofText(*record[i]) : CellValue::null();
        writer->write(cells);
    }
    writer->finish();
}

} // namespace

void demoCommand(const Words& args, std::ostream& out) {
    Arguments arguments("demo", args, {"--records", "--seed"}, {}, 1, 1);
    if (!arguments.value("--records"))
        throw UsageError("demo: --records N is required");
    std::uint64_t records = arguments.number("--records", 0, 1, 10000000);
    std::uint64_t seed = arguments.number("--seed", 1, 0, UINT64_MAX);
    NewTable target(arguments.positional(0), kStockTable);
    writeDemo(target.store(), records, seed);
    addToolIndexes(target.store(), kStockTable);
    target.commit();
    out << "Created " << target.name() << ": " << records << " demo records in " << kStockTable
        << " (seed " << seed << ")\n";
}

} // namespace rackbook
