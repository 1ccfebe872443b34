// libFuzzer target for the driver's file reader: each input is a database
// image, written to a file and opened the way a connection opens its DBQ,
// then given the program's statements (column discovery, the selector's
// DISTINCT, the earliest and latest date, the listing, a save). Besides the
// sanitizers' findings it stops on any broken promise of the driver:
//  - an open either succeeds or names the file and a cause;
//  - every failed statement leaves a diagnostic with a five-character
//    SQLSTATE and a message;
//  - nothing runs past its time limit (each statement has two seconds).
// Built without libFuzzer (RACKBOOK_IMAGE_REPLAY), the same code replays the
// kept corpus as a test.
#include "Backend.h"
#include "Catalog.h"
#include "Diagnostics.h"
#include "SqliteBackend.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

[[noreturn]] void broken(const char* promise, const std::string& detail) {
    std::fprintf(stderr, "broken promise: %s\n%s\n", promise, detail.c_str());
    std::abort();
}

void checkDiagnostics(const mdblite::Diagnostics& diag, const char* what) {
    if (diag.records().empty())
        broken("a failure leaves a diagnostic", what);
    for (const auto& record : diag.records())
        if (record.sqlstate.size() != 5 || record.message.empty())
            broken("a diagnostic has a SQLSTATE and a message", what + (": " + record.message));
}

// Reads every value of every row, as a fetch would.
void readRows(mdblite::ResultSet& rows, mdblite::Diagnostics& diag, const char* what) {
    const auto columns = rows.columns().size();
    for (;;) {
        const mdblite::StepResult step = rows.next(diag);
        if (step == mdblite::StepResult::End)
            return;
        if (step == mdblite::StepResult::Error) {
            checkDiagnostics(diag, what);
            return;
        }
        for (size_t col = 0; col < columns; ++col) {
            std::string_view text;
            rows.textUnlessNull(static_cast<int>(col), text);
        }
    }
}

// The program's listing of one box between two dates.
const char* const kListing = "SELECT * FROM StockTable WHERE Rack='1' and Box='A' and "
                             "Dates_ID between #2003-05-17# and #2009-01-02# "
                             "ORDER BY Rack, Box, Position";

// The program's statements on a file, in the order it sends them.
const char* const kStatements[] = {
    "SELECT DISTINCT Rack FROM StockTable ORDER BY Rack",
    "SELECT MIN(Dates_ID) FROM StockTable",
    "SELECT MAX(Dates_ID) FROM StockTable",
    kListing,
    "UPDATE StockTable SET Strain='changed', Dates_ID=#2008-12-21# WHERE Index_ID='1_A_1'",
};

void run(mdblite::Backend& backend, const char* sql) {
    mdblite::Diagnostics diag;
    mdblite::RunLimits limits;
    limits.hasDeadline = true;
    limits.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    backend.setRunLimits(&limits);
    auto prepared = backend.prepare(sql, diag);
    if (!prepared) {
        checkDiagnostics(diag, sql);
    } else {
        prepared->describe({}, diag);
        std::unique_ptr<mdblite::ResultSet> rows;
        SQLLEN rowCount = -1;
        if (prepared->execute({}, rows, rowCount, diag) != SQL_SUCCESS)
            checkDiagnostics(diag, sql);
        else if (rows)
            readRows(*rows, diag, sql);
    }
    backend.setRunLimits(nullptr);
}

std::string imagePath() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/mdblite-image-fuzz-" +
           std::to_string(::getpid()) + ".mdb";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = imagePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    std::unique_ptr<mdblite::Backend> backend = mdblite::openSqliteBackend(path, error);
    if (!backend) {
        if (error.find(path) == std::string::npos)
            broken("a failed open names the file and a cause", error);
    } else {
        mdblite::Diagnostics diag;
        auto columns =
            backend->listColumns(mdblite::CatalogArgument("StockTable"), std::nullopt, diag);
        if (columns)
            readRows(*columns, diag, "SQLColumns");
        else
            checkDiagnostics(diag, "SQLColumns");
        for (const char* sql : kStatements)
            run(*backend, sql);
        backend.reset();
    }
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    return 0;
}
