// What opening the box map of one box costs on a large file, next to one
// indexed query: on a demo file of `rackbook-db demo` (a million records by
// default) with the tool's indexes, and on a copy after `rackbook-db index
// --drop`, where every statement reads the whole table.
//
//   one indexed query: SELECT * FROM StockTable WHERE Rack = ? AND Box = ?
//     through the driver manager and the driver, every row fetched, the
//     connection included, as a data step of the program opens one;
//   box map: the program's data step that a click on a box runs (readBoxMap:
//     the rack's boxes and positions, the box's records, the kept grids);
//   racks: the racks list, read once when the window opens (readRacks);
//   tool boxmap: rackbook-db boxmap, in this process.
//
// Prints the medians of the rounds (wall and CPU) and the ratio of the box
// map to the one query (target at most 3: a few small indexed reads, where
// the dropped indexes cost a scan of the table each).
//
//   bench_boxmap [--records N] [--rounds R] [--file DEMO] [--rack R --box B]
//
// --file takes a demo file made before (it is only read; the copy without
// indexes is made beside it in a temporary folder and removed).
#include "Harness.h"

#include "boxes/BoxMapData.h"
#include "commands/Commands.h"
#include "db/Query.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kColumns = {"Index_ID",   "Rack",     "Box",     "Position",
                                           "Strain",     "Plasmid",  "Subunit", "Mutation",
                                           "Antibiotic", "Dates_ID", "Comments"};

struct Options {
    long records = 1000000;
    int rounds = 7;
    std::string file;
    std::string rack = "500";
    std::string box = "6";
};

Options readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--records")
            options.records = std::atol(value.c_str());
        else if (name == "--rounds")
            options.rounds = std::atoi(value.c_str());
        else if (name == "--file")
            options.file = value;
        else if (name == "--rack")
            options.rack = value;
        else if (name == "--box")
            options.box = value;
        else
            throw std::runtime_error("unknown option " + name);
    }
    return options;
}

void tool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    if (rackbook::runTool(args, out, err) != 0)
        throw std::runtime_error("rackbook-db " + args.front() + ": " + err.str());
}

// The one indexed query of a box, as a data step runs it: its own
// connection, every row fetched.
std::size_t oneQuery(const std::string& path, const Options& options) {
    OpenedConnection opened = openConnection(path, "bench");
    if (!opened.connection)
        throw std::runtime_error("cannot connect to " + path);
    std::size_t rows = 0;
    const QueryEnd end = runQuery(*opened.connection,
                                  "SELECT * FROM StockTable WHERE Rack = '" + options.rack +
                                      "' AND Box = '" + options.box + "'",
                                  [&](const ResultColumns&) {
                                      ++rows;
                                      return true;
                                  });
    if (end != QueryEnd::Done)
        throw std::runtime_error("the box query failed");
    return rows;
}

void measure(const std::string& label, const std::string& path, const Options& options) {
    std::size_t boxRows = 0;
    std::size_t racks = 0;
    const std::vector<bench::Contender> contenders = {
        [&] { return bench::timed([&] { boxRows = oneQuery(path, options); }); },
        [&] {
            return bench::timed([&] {
                const BoxMapData data = readBoxMap(path, kColumns, options.rack, options.box);
                if (!data.read)
                    throw std::runtime_error("the box map failed: " + data.alert.value_or(""));
            });
        },
        [&] { return bench::timed([&] { racks = readRacks(path, kColumns).racks.size(); }); },
        [&] { return bench::timed([&] {
                  tool({"boxmap", path, options.rack, options.box});
              }); },
    };
    const std::vector<bench::Samples> samples = bench::takeTurns(contenders, options.rounds, 1);
    struct stat info {};
    stat(path.c_str(), &info);
    std::printf("\n%s (%.1f MB; box %s/%s holds %zu records; %zu racks)\n", label.c_str(),
                static_cast<double>(info.st_size) / 1e6, options.rack.c_str(), options.box.c_str(),
                boxRows, racks);
    const char* const names[] = {"one indexed query", "box map (readBoxMap)",
                                 "racks (readRacks, once per window)", "tool boxmap"};
    for (std::size_t i = 0; i < samples.size(); ++i)
        std::printf("  %-40s %9.2f ms wall %9.2f ms cpu\n", names[i], samples[i].wallMs(),
                    samples[i].cpuMs());
    bench::printTarget("box map / one indexed query (wall)",
                       samples[1].wallMs() / samples[0].wallMs(), 3.0);
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = readOptions(argc, argv);
        setenv("ODBCSYSINI", MDBLITE_ODBCSYSINI, 0);
        char folderTemplate[] = "/tmp/bench_boxmap-XXXXXX";
        if (mkdtemp(folderTemplate) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        const fs::path folder = folderTemplate;
        std::string demo = options.file;
        if (demo.empty()) {
            demo = (folder / "demo.mdb").string();
            std::printf("making a demo of %ld records ...\n", options.records);
            tool({"demo", demo, "--records", std::to_string(options.records)});
        }
        measure("with the tool's indexes", demo, options);
        const std::string dropped = (folder / "dropped.mdb").string();
        fs::copy_file(demo, dropped);
        tool({"index", "--drop", dropped});
        measure("indexes dropped", dropped,
                Options{options.records, std::max(1, options.rounds / 3), "", options.rack,
                        options.box});
        fs::remove_all(folder);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_boxmap: %s\n", error.what());
        return 1;
    }
}
