// libFuzzer target for the Access dialect translator (parser, SQLite emitter
// and PostgreSQL emitter). Besides the sanitizers' findings it stops on any
// broken promise of translateAccessSql:
//  - a refusal carries 42000, 22007 or HYC00, a message of well-formed UTF-8
//    without control characters, and no SQL;
//  - a translation holds no NUL, and outside its 'texts' and "names" no ';'
//    and no comment opener: it is one statement, whole;
//  - when SQLite compiles the translation (with every mdb_* function the
//    driver registers present), nothing is left after the first statement,
//    and there is a first statement;
//  - it says whether it calls mdb_* functions, and it does so exactly then;
//  - translating the same text again gives the same result.
// and of translateAccessSqlForPostgres, against the names of a server's
// StockTable:
//  - a refusal carries 42000, 22007, HYC00, 22023, 22025 or 54001 (too
//    complex), a readable message and no SQL;
//  - a translation holds no NUL, no ';' and no comment opener outside its
//    'texts' and "names", and numbers as many parameters as the input has;
//  - translating the same text again gives the same result.
#include "AccessDialect.h"
#include "FunctionCatalog.h"
#include "PostgresDialect.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void broken(const char* promise, std::string_view input, const std::string& output) {
    std::fprintf(stderr, "broken promise: %s\ninput:  %.*s\noutput: %s\n", promise,
                 static_cast<int>(input.size()), input.data(), output.c_str());
    std::abort();
}

// Whether `sql` has a ';', "--" or "/*" outside its quoted parts.
bool splitsOrComments(const std::string& sql) {
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            if (c == quote) {
                quote = 0; // a doubled quote reopens at once on the next character
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            return true;
        } else if (i + 1 < sql.size() &&
                   ((c == '-' && sql[i + 1] == '-') || (c == '/' && sql[i + 1] == '*'))) {
            return true;
        }
    }
    return false;
}

void noFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_null(ctx);
}

void noStep(sqlite3_context*, int, sqlite3_value**) {}

void noFinal(sqlite3_context* ctx) {
    sqlite3_result_null(ctx);
}

// Stand-ins for the driver's mdb_* functions, so that translations calling
// them compile: the operators' functions and one per Access function.
void registerStandIns(sqlite3* db) {
    for (const char* name : {"mdb_add", "mdb_sub", "mdb_mul", "mdb_div", "mdb_intdiv", "mdb_mod",
                             "mdb_pow", "mdb_concat", "mdb_xor", "mdb_like"}) {
        sqlite3_create_function(db, name, -1, SQLITE_UTF8, nullptr, noFunction, nullptr, nullptr);
    }
    for (const mdblite::functions::AccessFunction& function :
         mdblite::functions::accessFunctions()) {
        std::string name = mdblite::functions::sqliteFunctionName(function);
        if (name.compare(0, 4, "mdb_") != 0) {
            continue; // SQLite's own (count, min, max)
        }
        if (mdblite::functions::isAggregate(function)) {
            sqlite3_create_function(db, name.c_str(), 1, SQLITE_UTF8, nullptr, nullptr, noStep,
                                    noFinal);
        } else {
            sqlite3_create_function(db, name.c_str(), -1, SQLITE_UTF8, nullptr, noFunction, nullptr,
                                    nullptr);
        }
    }
}

// Whether `sql` calls an mdb_* function, mdb_name(...), outside its quoted parts.
bool callsDriverFunctions(const std::string& sql) {
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        bool wordStart =
            i == 0 || !(std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_' ||
                        static_cast<unsigned char>(sql[i - 1]) >= 0x80);
        if (wordStart && sql.compare(i, 4, "mdb_") == 0) {
            std::size_t end = i + 4;
            while (end < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) {
                ++end;
            }
            if (end < sql.size() && sql[end] == '(') {
                return true;
            }
        }
    }
    return false;
}

// An in-memory database with the program's table, so that most translations
// compile; it lives as long as the fuzzing process.
sqlite3* database() {
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        if (sqlite3_open(":memory:", &opened) != SQLITE_OK ||
            sqlite3_exec(opened,
                         "CREATE TABLE StockTable (Index_ID TEXT(255) COLLATE NOCASE PRIMARY KEY "
                         "NOT NULL, Rack TEXT COLLATE NOCASE, Box TEXT, Position TEXT, Strain "
                         "TEXT, Plasmid TEXT, Subunit TEXT, Mutation TEXT, Antibiotic TEXT, "
                         "Dates_ID DATETIME COLLATE NOCASE, Comments LONGTEXT, Price CURRENCY, "
                         "Done YESNO NOT NULL ON CONFLICT REPLACE DEFAULT 0)",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::abort();
        }
        sqlite3_db_config(opened, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        registerStandIns(opened);
        return opened;
    }();
    return db;
}

// Whether `text` is well-formed UTF-8 without control characters, judged by
// the C library's own decoder.
bool readableUtf8(const std::string& text) {
    static const bool localeSet = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    if (!localeSet) {
        std::abort();
    }
    std::mbstate_t state{};
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        wchar_t wide = 0;
        std::size_t used = std::mbrtowc(&wide, at, left, &state);
        if (used == 0 || used > left || wide < 0x20 || wide == 0x7F) {
            return false; // invalid (-1), cut short (-2), NUL, or a control character
        }
        at += used;
        left -= used;
    }
    return true;
}

bool onlySpace(const char* text) {
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != '\f') {
            return false;
        }
    }
    return true;
}

void checkWithSqlite(std::string_view input, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc =
        sqlite3_prepare_v2(database(), sql.c_str(), static_cast<int>(sql.size()) + 1, &stmt, &tail);
    if (rc != SQLITE_OK) {
        return; // not valid SQL for this schema: the database refuses it at run time
    }
    bool empty = stmt == nullptr;
    sqlite3_finalize(stmt);
    if (empty) {
        broken("an accepted statement is empty", input, sql);
    }
    if (tail && !onlySpace(tail)) {
        broken("text follows the first statement", input, sql);
    }
}

// The names of a server's StockTable as the driver reads them: text columns
// with and without the case-blind collation, a date, a number, a Yes/No.
const mdblite::ServerNames& serverNames() {
    static const mdblite::ServerNames names = [] {
        using mdblite::ServerType;
        mdblite::ServerTable table;
        table.name = "StockTable";
        const struct {
            const char* name;
            ServerType type;
            bool caseBlind;
            bool yesNo;
        } columns[] = {
            {"Index_ID", ServerType::Text, true, false},
            {"Rack", ServerType::Text, true, false},
            {"Box", ServerType::Text, false, false},
            {"Position", ServerType::Text, true, false},
            {"Strain", ServerType::Text, true, false},
            {"Dates_ID", ServerType::Date, false, false},
            {"Comments", ServerType::Text, true, false},
            {"Price", ServerType::Number, false, false},
            {"Done", ServerType::Number, false, true},
        };
        for (const auto& column : columns)
            table.columns.push_back({column.name, column.type, column.caseBlind, column.yesNo, {}});
        mdblite::ServerNames made;
        made.tables.push_back(table);
        made.hasNoCaseCollation = true;
        return made;
    }();
    return names;
}

// Parameter markers $1, $2, ... outside quotes: the greatest number used.
int greatestParameter(const std::string& sql) {
    char quote = 0;
    int greatest = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '$' && i + 1 < sql.size() &&
                   std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            int number = 0;
            while (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])) &&
                   number < 100000)
                number = number * 10 + (sql[++i] - '0');
            greatest = std::max(greatest, number);
        }
    }
    return greatest;
}

void checkPostgres(std::string_view input) {
    const mdblite::PostgresTranslation t =
        mdblite::translateAccessSqlForPostgres(input, serverNames());
    const mdblite::PostgresTranslation again =
        mdblite::translateAccessSqlForPostgres(input, serverNames());
    if (again.ok != t.ok || again.sql != t.sql || again.sqlstate != t.sqlstate ||
        again.message != t.message || again.parameters != t.parameters) {
        broken("translating the same text for a server again gives the same result", input, t.sql);
    }
    if (!t.ok) {
        const std::string& state = t.sqlstate;
        static const std::set<std::string> known = {"42000", "22007", "HYC00", "22023", "22025",
                                                    "54001", "42S01", "42S02", "42S22", "22P05"};
        if (!known.count(state) || t.message.empty() || !readableUtf8(t.message) ||
            !t.sql.empty()) {
            broken("a refusal for a server has a known state, a message and no SQL", input,
                   state + " " + t.message);
        }
        return;
    }
    if (t.sql.empty() || t.sql.find('\0') != std::string::npos)
        broken("a translation for a server is not empty and holds no NUL", input, t.sql);
    if (splitsOrComments(t.sql))
        broken("a translation for a server has no ';' or comment outside its quotes", input, t.sql);
    if (greatestParameter(t.sql) != t.parameters)
        broken("a translation for a server numbers its parameters $1 .. $n", input, t.sql);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    checkPostgres(input);
    mdblite::Translation t = mdblite::translateAccessSql(input);
    mdblite::Translation again = mdblite::translateAccessSql(input);
    if (again.ok != t.ok || again.sql != t.sql || again.sqlstate != t.sqlstate ||
        again.message != t.message) {
        broken("translating the same text again gives the same result", input, t.sql);
    }
    if (!t.ok) {
        if ((t.sqlstate != "42000" && t.sqlstate != "22007" && t.sqlstate != "HYC00") ||
            t.message.empty() || !readableUtf8(t.message) || !t.sql.empty()) {
            broken("a refusal has state 42000, 22007 or HYC00, a message and no SQL", input,
                   t.sqlstate + " " + t.message);
        }
        return 0;
    }
    if (!t.sqlstate.empty() || !t.message.empty()) {
        broken("a translation has no state and no message", input, t.sql);
    }
    if (t.sql.find('\0') != std::string::npos) {
        broken("a translation holds no NUL", input, t.sql);
    }
    if (splitsOrComments(t.sql)) {
        broken("a translation has no ';' or comment outside its quotes", input, t.sql);
    }
    if (t.usesAccessFunctions != callsDriverFunctions(t.sql)) {
        broken("a translation says whether it calls mdb_* functions", input, t.sql);
    }
    checkWithSqlite(input, t.sql);
    return 0;
}
