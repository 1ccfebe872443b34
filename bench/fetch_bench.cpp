// Instruction budget of the program's full listing: StockTable's records, all
// 11 columns bound as 256-byte SQL_C_CHAR buffers, read by three clients of one
// generated file and one statement:
//
//   (a) unixODBC's driver manager and mdblite, in the Access dialect;
//   (b) a lean SQLite C client: SQLITE_OPEN_NOMUTEX, each text copied by its
//       length into a 256-byte buffer;
//   (c) Debian's SQLite ODBC driver (libsqlite3odbc) through the same driver
//       manager, in SQLite's dialect; once as a DSN gets it by default and
//       once with StepAPI=1 (rows stepped rather than loaded into memory first).
//
//   bench_fetch [--records N] [--rounds R] [--keep FILE] [--no-callgrind]
//
// Instructions are counted by callgrind: each client runs in a child process
// of this program under `valgrind --tool=callgrind --collect-atstart=no`, and
// collection is switched on only around the listing (statement allocation,
// execute, binding, every fetch, freeing the statement), so connecting and
// making the file do not count. The counts do not depend on the machine's load
// and repeat to a few thousand instructions. The children's callgrind files
// also give the instructions per shared object (driver manager, driver,
// SQLite, libc), printed beside each client. Wall and CPU times of the same
// regions, run natively, are printed for orientation only.
//
// Prints the ratios (a)/(b) (target at most 1.15) and (a)/(c) (target at most
// 1.00).
#include "StockCollection.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <valgrind/callgrind.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 256;
constexpr int kColumns = 11;

const char* const kAccessListing =
    "SELECT * from StockTable WHERE Dates_ID between #2000-01-01# and #2012-12-31#";
const char* const kSqliteListing = "SELECT * from StockTable WHERE Dates_ID between "
                                   "'2000-01-01 00:00:00' and '2012-12-31 00:00:00'";

// What a client delivered, to show that all did the same work.
struct Totals {
    long rows = 0;
    long nulls = 0;
    long bytes = 0; // text bytes in the buffers
    bool operator==(const Totals& other) const {
        return rows == other.rows && nulls == other.nulls && bytes == other.bytes;
    }
};

// Marks the measured region for callgrind; does nothing when run natively.
class Measured {
public:
    Measured() { CALLGRIND_TOGGLE_COLLECT; }
    ~Measured() { CALLGRIND_TOGGLE_COLLECT; }
    Measured(const Measured&) = delete;
    Measured& operator=(const Measured&) = delete;
};

double cpuNowMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

// Times `region` (the measured part of a client) natively.
class Stopwatch {
public:
    explicit Stopwatch(Timing& timing)
        : timing_(timing), cpu_(cpuNowMs()), wall_(std::chrono::steady_clock::now()) {}
    ~Stopwatch() {
        timing_.wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_)
                .count();
        timing_.cpuMs = cpuNowMs() - cpu_;
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    Timing& timing_;
    double cpu_;
    std::chrono::steady_clock::time_point wall_;
};

// ---------------------------------------------------------------------------
// The clients.

[[noreturn]] void odbcFailure(SQLSMALLINT type, SQLHANDLE handle, const std::string& what) {
    SQLCHAR state[6] = "", message[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    throw std::runtime_error(what + ": " + reinterpret_cast<char*>(state) + " " +
                             reinterpret_cast<char*>(message));
}

// An ODBC connection that lives for one listing.
class OdbcConnection {
public:
    explicit OdbcConnection(const std::string& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string text = connectionString;
        SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            try {
                odbcFailure(SQL_HANDLE_DBC, dbc_, "connect with " + connectionString);
            } catch (...) {
                release();
                throw;
            }
        }
        connected_ = true;
    }
    ~OdbcConnection() { release(); }
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    SQLHDBC dbc() const { return dbc_; }

private:
    void release() {
        if (connected_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

// The listing as the program reads it: every column bound to a 256-byte
// SQL_C_CHAR buffer, one SQLFetch per row.
Totals odbcListing(const std::string& connectionString, const std::string& sql, Timing& timing) {
    OdbcConnection connection(connectionString);
    std::vector<char> buffers(kBufferSize * kColumns);
    std::vector<SQLLEN> indicators(kColumns);
    Totals totals;
    Stopwatch stopwatch(timing);
    Measured measured;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc(), &stmt);
    std::string text = sql;
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLINTEGER>(text.size()))))
        odbcFailure(SQL_HANDLE_STMT, stmt, sql);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    if (columns != kColumns)
        throw std::runtime_error("the listing has " + std::to_string(columns) + " columns");
    for (int c = 0; c < kColumns; ++c)
        SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, &buffers[c * kBufferSize],
                   SQLLEN{kBufferSize}, &indicators[c]);
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt)) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
        ++totals.rows;
        for (SQLLEN indicator : indicators) {
            if (indicator == SQL_NULL_DATA)
                ++totals.nulls;
            else
                totals.bytes += std::min<SQLLEN>(indicator, SQLLEN{kBufferSize} - 1);
        }
    }
    if (rc != SQL_NO_DATA)
        odbcFailure(SQL_HANDLE_STMT, stmt, "fetch");
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return totals;
}

// The lean client: the least a program reading SQLite itself would do.
Totals sqliteListing(const std::string& path, Timing& timing) {
    sqlite3* db = nullptr;
    bench::check(
        db,
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
        "open");
    std::vector<char> buffers(kBufferSize * kColumns);
    std::vector<long> lengths(kColumns);
    Totals totals;
    {
        Stopwatch stopwatch(timing);
        Measured measured;
        sqlite3_stmt* stmt = nullptr;
        bench::check(db, sqlite3_prepare_v2(db, kSqliteListing, -1, &stmt, nullptr), "prepare");
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++totals.rows;
            for (int c = 0; c < kColumns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                if (!text) {
                    lengths[c] = -1;
                    ++totals.nulls;
                    continue;
                }
                const size_t length = std::min<size_t>(
                    static_cast<size_t>(sqlite3_column_bytes(stmt, c)), kBufferSize - 1);
                char* buffer = &buffers[c * kBufferSize];
                std::memcpy(buffer, text, length);
                buffer[length] = '\0';
                lengths[c] = static_cast<long>(length);
                totals.bytes += static_cast<long>(length);
            }
        }
        bench::check(db, rc, "step");
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return totals;
}

struct Client {
    const char* name;
    const char* label;
    std::function<Totals(const std::string& path, Timing& timing)> run;
};

std::string mdbliteConnection(const std::string& path) {
    return "DBQ=" + path + ";DRIVER={Microsoft Access Driver (*.mdb)};";
}

std::string sqliteOdbcConnection(const std::string& path, bool stepApi) {
    return std::string("DRIVER=") + SQLITEODBC_LIBRARY + ";Database=" + path +
           (stepApi ? ";StepAPI=1;" : ";");
}

std::vector<Client> clients() {
    std::vector<Client> list = {
        {"odbc", "(a) unixODBC + mdblite, Access dialect",
         [](const std::string& path, Timing& timing) {
             return odbcListing(mdbliteConnection(path), kAccessListing, timing);
         }},
        {"sqlite", "(b) lean SQLite C client",
         [](const std::string& path, Timing& timing) { return sqliteListing(path, timing); }},
    };
    if (SQLITEODBC_LIBRARY[0]) {
        list.push_back({"sqliteodbc", "(c) unixODBC + libsqlite3odbc, default",
                        [](const std::string& path, Timing& timing) {
                            return odbcListing(sqliteOdbcConnection(path, false), kSqliteListing,
                                               timing);
                        }});
        list.push_back({"sqliteodbc-step", "(c') unixODBC + libsqlite3odbc, StepAPI=1",
                        [](const std::string& path, Timing& timing) {
                            return odbcListing(sqliteOdbcConnection(path, true), kSqliteListing,
                                               timing);
                        }});
    }
    return list;
}

const Client& clientNamed(const std::string& name) {
    static const std::vector<Client> all = clients();
    for (const Client& client : all)
        if (name == client.name)
            return client;
    throw std::runtime_error("no client named " + name);
}

// ---------------------------------------------------------------------------
// Counting instructions.

struct Count {
    long long total = 0;
    std::map<std::string, long long> byObject; // exclusive instructions per shared object
};

// "libsqlite3.so.0.8.6" from "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0.8.6".
std::string objectName(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t so = name.find(".so");
    return so == std::string::npos ? name : name.substr(0, so + 3);
}

// Reads a callgrind output file written with --compress-strings=no: the total
// and the exclusive cost of each object (cost lines, but not the inclusive
// cost line that follows each calls= line).
Count readCallgrindFile(const std::string& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("no callgrind output in " + file);
    Count count;
    std::string line, object;
    bool afterCalls = false;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        if (line.compare(0, 3, "ob=") == 0) {
            object = objectName(line.substr(3));
        } else if (line.compare(0, 6, "calls=") == 0) {
            afterCalls = true;
            continue;
        } else if (line.compare(0, 7, "totals:") == 0 || line.compare(0, 8, "summary:") == 0) {
            count.total = std::atoll(line.c_str() + line.find(':') + 1);
        } else if (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '+' ||
                   line[0] == '-' || line[0] == '*') {
            if (!afterCalls) {
                const size_t space = line.find(' ');
                if (space != std::string::npos)
                    count.byObject[object] += std::atoll(line.c_str() + space + 1);
            }
        }
        afterCalls = false;
    }
    return count;
}

// Runs `client` in a child under callgrind and reads its count.
Count countInstructions(const std::string& self, const std::string& client, const std::string& path,
                        const std::string& folder) {
    const std::string out = folder + "/" + client + ".callgrind";
    const std::string log = folder + "/" + client + ".log";
    const std::string outOption = "--callgrind-out-file=" + out;
    std::vector<std::string> args = {"valgrind",
                                     "--tool=callgrind",
                                     "--collect-atstart=no",
                                     "--compress-strings=no",
                                     "--compress-pos=no",
                                     outOption,
                                     self,
                                     "--client",
                                     client,
                                     "--file",
                                     path};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot start valgrind");
    if (child == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execvp("valgrind", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the " + client + " client failed under callgrind (see " + log +
                                 "; keep it with --keep)");
    return readCallgrindFile(out);
}

bool valgrindAvailable() {
    return std::system("valgrind --version >/dev/null 2>&1") == 0;
}

// ---------------------------------------------------------------------------
// Report.

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string breakdown(const Count& count) {
    std::vector<std::pair<long long, std::string>> parts;
    for (const auto& [object, cost] : count.byObject)
        parts.emplace_back(cost, object);
    std::sort(parts.rbegin(), parts.rend());
    std::string text;
    char piece[96];
    for (const auto& [cost, object] : parts) {
        if (cost < count.total / 200)
            continue; // under half a percent
        std::snprintf(piece, sizeof piece, "%s%s %.1f M", text.empty() ? "" : ", ", object.c_str(),
                      cost / 1e6);
        text += piece;
    }
    return text;
}

void printRatio(const char* what, double ratio, double target) {
    std::printf("%-44s %6.3f   target <= %.2f: %s\n", what, ratio, target,
                ratio <= target ? "met" : "NOT MET");
}

int runClientOnly(const std::string& client, const std::string& path) {
    Timing ignored;
    const Totals totals = clientNamed(client).run(path, ignored);
    std::printf("%ld rows, %ld NULLs, %ld bytes\n", totals.rows, totals.nulls, totals.bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int records = 100000;
    int rounds = 5;
    bool callgrind = true;
    std::string keep, client, file;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--no-callgrind") {
            callgrind = false;
            continue;
        }
        if (option == "--records")
            records = std::max(1, std::atoi(value));
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(value));
        else if (option == "--keep")
            keep = value;
        else if (option == "--client")
            client = value;
        else if (option == "--file")
            file = value;
        else {
            std::fprintf(stderr, "usage: bench_fetch [--records N] [--rounds R] [--keep FILE] "
                                 "[--no-callgrind]\n");
            return 2;
        }
        ++i;
    }
    setenv("ODBCSYSINI", MDBLITE_ODBCSYSINI, 0);
    try {
        if (!client.empty())
            return runClientOnly(client, file);

        char folder[] = "/tmp/mdblite-fetch-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            std::perror("mkdtemp");
            return 1;
        }
        const std::string path = keep.empty() ? std::string(folder) + "/stock.mdb" : keep;
        std::remove(path.c_str());
        bench::createCollection(path, records);
        std::printf("Full listing: %d records x %d columns bound as %zu-byte SQL_C_CHAR\n"
                    "  Access: %s\n  SQLite: %s\n\n",
                    records, kColumns, kBufferSize, kAccessListing, kSqliteListing);
        if (!SQLITEODBC_LIBRARY[0])
            std::printf("libsqlite3odbc was not found at build time: client (c) left out\n\n");

        const std::vector<Client> all = clients();
        std::map<std::string, Totals> totals;
        std::map<std::string, std::vector<double>> wall, cpu;
        for (int round = 0; round <= rounds; ++round) {
            for (const Client& each : all) { // alternating, so load changes hit all alike
                Timing timing;
                totals[each.name] = each.run(path, timing);
                if (round > 0) { // round 0 warms the page cache and the loader
                    wall[each.name].push_back(timing.wallMs);
                    cpu[each.name].push_back(timing.cpuMs);
                }
            }
        }
        std::map<std::string, Count> counts;
        const bool counting = callgrind && valgrindAvailable();
        if (callgrind && !counting)
            std::printf("valgrind is not installed: no instruction counts\n\n");
        if (counting) {
            char self[4096] = "";
            const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
            if (length <= 0)
                throw std::runtime_error("cannot find this program's file");
            self[length] = '\0';
            for (const Client& each : all)
                counts[each.name] = countInstructions(self, each.name, path, folder);
        }

        std::printf("%-44s %11s %8s %9s %9s\n", "client", "instr (M)", "per cell", "wall ms",
                    "cpu ms");
        const double cells = static_cast<double>(totals["sqlite"].rows) * kColumns;
        for (const Client& each : all) {
            const Count& count = counts[each.name];
            std::printf("%-44s %11.1f %8.0f %9.1f %9.1f%s\n", each.label, count.total / 1e6,
                        count.total / cells, median(wall[each.name]), median(cpu[each.name]),
                        totals[each.name] == totals["sqlite"] ? "" : "  (RESULTS DIFFER)");
            if (counting)
                std::printf("    %s\n", breakdown(count).c_str());
        }
        std::printf("(rows %ld, NULLs %ld, text bytes %ld)\n\n", totals["sqlite"].rows,
                    totals["sqlite"].nulls, totals["sqlite"].bytes);
        if (counting) {
            const double a = static_cast<double>(counts["odbc"].total);
            printRatio("instructions (a)/(b)", a / counts["sqlite"].total, 1.15);
            if (counts.count("sqliteodbc")) {
                printRatio("instructions (a)/(c)", a / counts["sqliteodbc"].total, 1.00);
                printRatio("instructions (a)/(c')", a / counts["sqliteodbc-step"].total, 1.00);
            }
        }
        std::printf("cpu time (a)/(b)                             %6.3f\n",
                    median(cpu["odbc"]) / median(cpu["sqlite"]));

        if (keep.empty()) {
            std::remove(path.c_str());
            for (const Client& each : all) {
                std::remove((std::string(folder) + "/" + each.name + ".callgrind").c_str());
                std::remove((std::string(folder) + "/" + each.name + ".log").c_str());
            }
            rmdir(folder);
        } else {
            std::printf("\ncallgrind files kept in %s\n", folder);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_fetch: %s\n", error.what());
        return 1;
    }
    return 0;
}
