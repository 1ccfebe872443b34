// The generated stock collection of the driver benchmarks.
#include "StockCollection.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace bench {

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void createCollection(const std::string& path, int records) {
    static const char* strains[] = {"DH5alpha", "BL21(DE3)", "JM109", "XL1-Blue", "TOP10",
                                    "MG1655",   "K12",       "W3110", "C41",      "Rosetta",
                                    "BW25113",  "HB101",     "DH10B", "Stbl3",    "SURE"};
    static const char* plasmids[] = {"pUC19",    "pET28a", "pBR322", "pGEX-4T1",
                                     "pACYC184", "pBAD33", "pCDF",   "pRSF",
                                     "pKD46",    "pCP20",  "pMAL",   "pTrc99a"};
    static const char* subunits[] = {"alpha", "beta", "gamma", "delta", "epsilon", "-"};
    static const char* antibiotics[] = {"Amp", "Kan", "Cm", "Tet", "Spec", "Gent", "Amp+Kan"};
    static const char* comments[] = {"",
                                     "from the old freezer",
                                     "check purity",
                                     "sequenced, correct",
                                     "glycerol stock 15%",
                                     "received from the partner lab"};
    sqlite3* db = nullptr;
    check(db,
          sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          "create");
    check(db,
          sqlite3_exec(db,
                       "PRAGMA journal_mode=DELETE;"
                       "CREATE TABLE StockTable (Index_ID TEXT(255) PRIMARY KEY NOT NULL, "
                       "Rack TEXT, Box TEXT, Position TEXT, Strain TEXT, Plasmid TEXT, "
                       "Subunit TEXT, Mutation TEXT, Antibiotic TEXT, Dates_ID DATETIME, "
                       "Comments TEXT); BEGIN",
                       nullptr, nullptr, nullptr),
          "schema");
    sqlite3_stmt* insert = nullptr;
    check(db,
          sqlite3_prepare_v2(db, "INSERT INTO StockTable VALUES (?,?,?,?,?,?,?,?,?,?,?)", -1,
                             &insert, nullptr),
          "prepare");
    std::mt19937 random(20081221);
    auto pick = [&](const auto& list) { return list[random() % (sizeof list / sizeof list[0])]; };
    const int perBox = std::max(1, (records + 249) / 250);
    for (int i = 0; i < records; ++i) {
        const std::string rack = std::to_string(1 + i / (perBox * 10));
        const std::string box(1, static_cast<char>('A' + (i / perBox) % 10));
        const std::string position = std::to_string(1 + i % perBox);
        const std::string key = rack + "_" + box + "_" + position;
        const std::string mutation =
            "d" + std::string(pick(subunits)) + std::to_string(random() % 40);
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d 00:00:00",
                      2000 + static_cast<int>(random() % 13), 1 + static_cast<int>(random() % 12),
                      1 + static_cast<int>(random() % 28));
        const std::string values[] = {key,
                                      rack,
                                      box,
                                      position,
                                      pick(strains),
                                      pick(plasmids),
                                      pick(subunits),
                                      mutation,
                                      pick(antibiotics),
                                      date,
                                      pick(comments)};
        sqlite3_reset(insert);
        for (int c = 0; c < 11; ++c) {
            const bool isNull = (c == 9 && random() % 100 == 0) || (c == 10 && random() % 50 == 0);
            if (isNull)
                sqlite3_bind_null(insert, c + 1);
            else
                sqlite3_bind_text(insert, c + 1, values[c].c_str(), -1, SQLITE_TRANSIENT);
        }
        check(db, sqlite3_step(insert), "insert");
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    sqlite3_close(db);
}

void dropHistory(const std::string& path) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const int dropped = opened == SQLITE_OK
                            ? sqlite3_exec(db,
                                           "DROP TRIGGER IF EXISTS StockHistory_Insert;"
                                           "DROP TRIGGER IF EXISTS StockHistory_Update;"
                                           "DROP TRIGGER IF EXISTS StockHistory_Delete;"
                                           "DROP TABLE IF EXISTS StockHistory;"
                                           "DROP TABLE IF EXISTS StockHistoryWho;"
                                           "VACUUM",
                                           nullptr, nullptr, nullptr)
                            : opened;
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    if (dropped != SQLITE_OK)
        throw std::runtime_error("dropping the history of " + path + ": " + message);
}

} // namespace bench
