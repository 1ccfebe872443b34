// index DATABASE [--drop]: gives an existing StockTable the indexes that the
// tool makes (db/ToolIndexes.h), or takes them away, in one transaction (and
// then gives a file their space back).
#include "commands/Commands.h"

#include "commands/Arguments.h"
#include "db/Store.h"
#include "db/ToolIndexes.h"
#include "schema/Schema.h"

namespace rackbook {

namespace {

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string counted(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " index" : " indexes");
}

} // namespace

void indexCommand(const Words& args, std::ostream& out) {
    Arguments arguments("index", args, {}, {"--drop"}, 1, 1);
    std::unique_ptr<Store> store = openStore(arguments.positional(0), true);
    if (!store->hasTable(kStockTable))
        throw ToolError(store->name() + ": has no table " + kStockTable);
    store->begin();
    if (arguments.flag("--drop")) {
        const std::vector<std::string> dropped = dropToolIndexes(*store, kStockTable);
        store->commit();
        // The file shrinks back to the size it had without them.
        if (!dropped.empty())
            store->compact();
        store->close();
        if (dropped.empty())
            out << kStockTable << " of " << store->name() << " has none of the tool's indexes\n";
        else
            out << "Dropped " << counted(dropped.size()) << " of " << kStockTable << " in "
                << store->name() << ": " << listed(dropped) << "\n";
        return;
    }
    const IndexReport report = addToolIndexes(*store, kStockTable);
    store->commit();
    store->close();
    if (report.made.empty()) {
        out << kStockTable << " of " << store->name() << " has every index already\n";
        return;
    }
    out << "Made " << counted(report.made.size()) << " on " << kStockTable << " of "
        << store->name() << ": " << listed(report.made) << "\n";
}

} // namespace rackbook
