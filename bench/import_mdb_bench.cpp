// The speed of import-mdb: every table of each real Access file brought into
// a new file, in rounds that take turns, with the medians printed as records
// per second.  The files are read in place from the shared test data (or
// those named on the command line).
//
//   bench_import_mdb [--rounds R] [ACCESS_FILE ...]
#include "Harness.h"
#include "commands/Commands.h"
#include "mdb/AccessTable.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A folder of its own under $TMPDIR, removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/import-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder under " + pattern);
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::uint64_t recordsIn(const std::string& source) {
    std::uint64_t records = 0;
    for (const rackbook::AccessTableEntry& table : rackbook::listAccessTables(source))
        records += table.records;
    return records;
}

// One import of every table of `source` into a new file, timed.
bench::Timing importOnce(const std::string& source, const ScratchFolder& folder, int& run) {
    const std::string target = folder.path() + "/run" + std::to_string(run++) + ".mdb";
    std::ostringstream out;
    std::ostringstream err;
    bench::Timing timing = bench::timed([&] {
        if (rackbook::runTool({"import-mdb", source, target, "--all"}, out, err) != 0)
            throw std::runtime_error(err.str());
    });
    std::filesystem::remove(target);
    return timing;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            sources.push_back(arg);
    }
    if (sources.empty())
        sources = {RACKBOOK_TESTDATA "/DateTestDatabase.mdb",
                   RACKBOOK_TESTDATA "/ASampleDatabase.accdb"};
    try {
        ScratchFolder folder;
        std::vector<bench::Contender> contenders;
        int run = 0;
        contenders.reserve(sources.size());
        for (const std::string& source : sources)
            contenders.push_back([&, source] { return importOnce(source, folder, run); });
        const std::vector<bench::Samples> samples = bench::takeTurns(contenders, rounds, 1);
        std::printf("import-mdb --all into a new file, median of %d rounds\n", rounds);
        std::printf("%-44s %8s %10s %10s %12s\n", "source", "records", "wall ms", "cpu ms",
                    "records/s");
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const std::uint64_t records = recordsIn(sources[i]);
            const double wall = samples[i].wallMs();
            std::printf("%-44s %8llu %10.2f %10.2f %12.0f\n",
                        std::filesystem::path(sources[i]).filename().c_str(),
                        static_cast<unsigned long long>(records), wall, samples[i].cpuMs(),
                        wall > 0 ? static_cast<double>(records) * 1000.0 / wall : 0.0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_import_mdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
