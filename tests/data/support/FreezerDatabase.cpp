// The box map's and the history's test databases.
#include "support/FreezerDatabase.h"

#include "StockDatabase.h"

#include "db/Diagnostic.h"
#include "db/Query.h"

#include <stdexcept>

namespace freezer {

namespace {

// Wraps the text in single quotes and doubles each quote inside, so "don't" becomes 'don''t' and
// an empty text becomes ''.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Throws with the connection's alert text when no connection comes back, so a test never goes on
// against a missing database. The connection is moved out of the opened result.
DbConnection connect(const std::string& location) {
    OpenedConnection opened = openConnection(location, "test");
    if (!opened.connection)
        throw std::runtime_error("cannot connect to " + location + ": " +
                                 opened.alert.value_or(""));
    return std::move(*opened.connection);
}

// Writes the six standard columns. An empty date becomes NULL; any other date goes between # marks
// unchanged, e.g. #2003-05-17 14:30:00#, so Record::date must already be in that form.
std::string insertStatement(const Record& r) {
    return "INSERT INTO StockTable (Index_ID, Rack, Box, [Position], Strain, Dates_ID) VALUES (" +
           quoted(r.key) + ", " + quoted(r.rack) + ", " + quoted(r.box) + ", " +
           quoted(r.position) + ", " + quoted(r.strain) + ", " +
           (r.date.empty() ? std::string("NULL") : "#" + r.date + "#") + ")";
}

} // namespace

// The database is made by the tool first, then emptied, then filled. Each insert must report
// exactly one changed row, or construction throws with the statement and the driver's reason.
Database::Database(Where where, const std::vector<Record>& records) : where_(where) {
    if (where == Where::File) {
        folder_ = std::make_unique<testsupport::TempFolder>();
        location_ = folder_->file("stock.mdb");
    } else {
        server_ = std::make_unique<pgtest::TestDatabase>();
        location_ = server_->uri();
    }
    if (testsupport::runProgram({RACKBOOK_DB_BINARY, "create", location_}) != 0)
        throw std::runtime_error("rackbook-db create " + location_ + " failed");
    std::string error;
    // Only a negative result counts as failure here, because run reports SQL_NO_DATA as 0 rows,
    // which an already empty table can give.
    if (run("DELETE FROM StockTable", &error) < 0)
        throw std::runtime_error(error);
    for (const Record& record : records)
        if (run(insertStatement(record), &error) != 1)
            throw std::runtime_error(insertStatement(record) + ": " + error);
}

Database::~Database() = default;

// Opens a new connection for every call, so no connection is held between calls. SQL_NO_DATA is
// checked before executed(), so a statement that matched nothing gives 0 rather than -1.
long Database::run(const std::string& sql, std::string* error) const {
    const DbConnection connection = connect(location_);
    Query query(connection, sql);
    if (query.executeResult() == SQL_NO_DATA)
        return 0;
    if (!query.executed()) {
        if (error)
            *error = statementDiagnostic(query.statement()).message;
        return -1;
    }
    return static_cast<long>(query.rowCount());
}

// The callback returns true for every row so the whole result is read. Any end other than Done
// throws, so a failed query cannot pass as an empty list.
std::vector<std::string> Database::rows(const std::string& sql) const {
    const DbConnection connection = connect(location_);
    std::vector<std::string> out;
    const QueryEnd end = runQuery(connection, sql, [&](const ResultColumns& row) {
        std::string line;
        for (int i = 0; i < row.count(); ++i)
            line += (i ? " | " : "") + (row.isNull(i) ? std::string("NULL") : row.text(i));
        out.push_back(line);
        return true;
    });
    if (end != QueryEnd::Done)
        throw std::runtime_error("the query failed: " + sql);
    return out;
}

std::vector<std::string> Database::stock() const {
    return rows("SELECT * FROM StockTable ORDER BY Index_ID");
}

std::vector<std::string> Database::history() const {
    return rows("SELECT Kind, KeyBefore, KeyAfter FROM StockHistory ORDER BY History_ID");
}

// Changes the server database itself on each call: CREATE on the public schema is revoked from
// PUBLIC, and the role is granted all rights on both tables. The URI names no host before the
// path; the server's folder and port come as query parameters.
std::string Database::restrictedLocation() const {
    if (!server_)
        throw std::logic_error("a file has no roles");
    const std::string role = pgtest::kPasswordRole;
    server_->exec("REVOKE CREATE ON SCHEMA public FROM PUBLIC");
    server_->exec("GRANT ALL ON \"StockTable\", \"StockHistory\" TO " + role);
    const pgtest::ServerAddress& server = pgtest::server();
    return "postgresql://" + role + ":" + pgtest::kPasswordRolePassword + "@/" + server_->name() +
           "?host=" + server.folder + "&port=" + std::to_string(server.port);
}

// Used as the name generator of the parameterised suites, so test names end in file or server.
std::string whereName(const ::testing::TestParamInfo<Where>& info) {
    return info.param == Where::File ? "file" : "server";
}

const std::vector<std::string>& standardColumns() {
    return testsupport::stockColumns();
}

} // namespace freezer
