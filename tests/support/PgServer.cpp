// The tests' private PostgreSQL server; see PgServer.h.
#include "PgServer.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace pgtest {

const char* const kPasswordRole = "pwuser";
const char* const kPasswordRolePassword = "pw-Secret!7";

namespace {

const char* const kSuperuser = "rackbook";

std::string binary(const char* name) {
    return std::string(PG_BINDIR) + "/" + name;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lastLines(const std::string& text, int count) {
    size_t at = text.size();
    while (count-- > 0 && at > 0) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) {
            at = 0;
            break;
        }
    }
    return text.substr(at);
}

// The account the server runs as: ours, or, for root, postgres or nobody.
struct Account {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

Account serverAccount() {
    Account account;
    if (geteuid() != 0)
        return account;
    for (const char* name : {"postgres", "nobody"}) {
        if (const passwd* entry = getpwnam(name)) {
            account.switchUser = true;
            account.uid = entry->pw_uid;
            account.gid = entry->pw_gid;
            return account;
        }
    }
    throw std::runtime_error("running as root, but there is no postgres or nobody account to run "
                             "the test server as");
}

// Runs a program as the server's account in `folder`, its output into `log`;
// true when it exits with 0.
bool run(const Account& account, const std::string& folder, std::vector<std::string> arguments,
         const std::string& log) {
    if (account.switchUser) {
        arguments.insert(arguments.begin(),
                         {"setpriv", "--reuid=" + std::to_string(account.uid),
                          "--regid=" + std::to_string(account.gid), "--clear-groups", "--"});
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void writeText(const std::string& path, const std::string& text, bool append) {
    std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string quoteLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// The server started for this process when no shared one runs.
struct OwnServer {
    std::optional<ServerAddress> address;
    ~OwnServer() {
        if (address)
            stopServer(*address);
    }
};

bool answers(const ServerAddress& address) {
    PGconn* connection = PQconnectdb(uriFor(address, "postgres").c_str());
    const bool ok = PQstatus(connection) == CONNECTION_OK;
    PQfinish(connection);
    return ok;
}

} // namespace

ServerAddress startServer() {
    const Account account = serverAccount();
    // Under /tmp: the socket's path must stay short (about 100 bytes).
    char pattern[] = "/tmp/rackbook-pg-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error(std::string("cannot make the server's folder: ") +
                                 std::strerror(errno));
    ServerAddress address;
    address.folder = pattern;
    address.superuser = kSuperuser;
    if (account.switchUser && chown(pattern, account.uid, account.gid) != 0) {
        std::filesystem::remove_all(pattern);
        throw std::runtime_error("cannot give the server's folder to its account");
    }
    const std::string data = address.folder + "/data";
    // Our logs are opened before the account changes; the server's own log
    // is opened by the server.
    const std::string commandLog = address.folder + "/commands.log";
    const std::string serverLog = address.folder + "/server.log";
    auto fail = [&](const std::string& what) {
        const std::string tail =
            lastLines(readText(commandLog), 20) + lastLines(readText(serverLog), 20);
        stopServer(address);
        throw std::runtime_error(what + "; the logs end:\n" + tail);
    };
    if (!run(account, address.folder,
             {binary("initdb"), "-D", data, "-U", kSuperuser, "--auth=trust", "--encoding=UTF8",
              "--locale=C.UTF-8", "--no-sync", "--no-instructions"},
             commandLog))
        fail("initdb failed");
    // The socket in our folder only, no TCP; durability is not wanted here.
    writeText(data + "/postgresql.conf",
              "\nlisten_addresses = ''\n"
              "unix_socket_directories = '" +
                  address.folder +
                  "'\n"
                  "port = " +
                  std::to_string(address.port) +
                  "\n"
                  "max_connections = 100\n"
                  "fsync = off\n"
                  "synchronous_commit = off\n"
                  "full_page_writes = off\n",
              true);
    writeText(data + "/pg_hba.conf",
              std::string("local all ") + kPasswordRole +
                  " scram-sha-256\n"
                  "local all all trust\n",
              false);
    if (!run(account, address.folder,
             {binary("pg_ctl"), "-D", data, "-l", serverLog, "-w", "-t", "60", "start"},
             commandLog))
        fail("the server did not start");
    try {
        Session session(uriFor(address, "postgres"));
        session.exec(std::string("CREATE ROLE ") + kPasswordRole + " LOGIN CREATEDB PASSWORD " +
                     quoteLiteral(kPasswordRolePassword));
    } catch (const std::exception& e) {
        fail(e.what());
    }
    return address;
}

void stopServer(const ServerAddress& address) {
    if (address.folder.empty())
        return;
    const std::string data = address.folder + "/data";
    if (std::filesystem::exists(data + "/postmaster.pid")) {
        Account account;
        try {
            account = serverAccount();
        } catch (const std::exception&) {
        }
        run(account, address.folder,
            {binary("pg_ctl"), "-D", data, "-m", "immediate", "-w", "-t", "60", "stop"},
            "/dev/null");
    }
    std::error_code ignored;
    std::filesystem::remove_all(address.folder, ignored);
}

std::string describe(const ServerAddress& address) {
    return "folder=" + address.folder + "\nport=" + std::to_string(address.port) +
           "\nsuperuser=" + address.superuser + "\n";
}

std::optional<ServerAddress> readState(const std::string& stateFile) {
    std::ifstream in(stateFile);
    if (!in)
        return std::nullopt;
    ServerAddress address;
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "folder")
            address.folder = value;
        else if (key == "port")
            address.port = std::atoi(value.c_str());
        else if (key == "superuser")
            address.superuser = value;
    }
    if (address.folder.empty() || address.superuser.empty())
        return std::nullopt;
    return address;
}

const ServerAddress& server() {
    static std::mutex mutex;
    static std::optional<ServerAddress> shared;
    static OwnServer own;
    std::lock_guard<std::mutex> lock(mutex);
    if (shared)
        return *shared;
    const char* stateFile = std::getenv("RACKBOOK_PG_SERVER");
    if (stateFile && *stateFile) {
        shared = readState(stateFile);
        if (!shared || !answers(*shared))
            throw std::runtime_error(std::string("the test server named in ") + stateFile +
                                     " does not answer (did pg_server_start run?)");
        return *shared;
    }
    own.address = startServer();
    shared = own.address;
    return *shared;
}

std::string uriFor(const ServerAddress& address, const std::string& database,
                   const std::string& user) {
    return "postgresql:///" + database + "?host=" + address.folder +
           "&port=" + std::to_string(address.port) +
           "&user=" + (user.empty() ? address.superuser : user);
}

Session::Session(const std::string& uri) : connection_(PQconnectdb(uri.c_str())) {
    if (PQstatus(connection_) != CONNECTION_OK) {
        std::string message = PQerrorMessage(connection_);
        PQfinish(connection_);
        throw std::runtime_error("cannot connect to the test server: " + message);
    }
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
}

Session::~Session() {
    PQfinish(connection_);
}

void Session::exec(const std::string& sql) {
    PGresult* result = PQexec(connection_, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message + " in " + sql);
}

Rows Session::query(const std::string& sql) {
    PGresult* result = PQexec(connection_, sql.c_str());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(message + " in " + sql);
    }
    Rows rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        Row values;
        for (int col = 0; col < PQnfields(result); ++col)
            values.push_back(PQgetisnull(result, row, col)
                                 ? Cell()
                                 : Cell(std::string(PQgetvalue(result, row, col),
                                                    PQgetlength(result, row, col))));
        rows.push_back(std::move(values));
    }
    PQclear(result);
    return rows;
}

TestDatabase::TestDatabase() {
    static std::atomic<int> counter{0};
    name_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Session(uriFor(server(), "postgres")).exec("CREATE DATABASE " + name_);
}

TestDatabase::~TestDatabase() {
    try {
        Session(uriFor(server(), "postgres"))
            .exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The server is gone already; nothing is left to drop.
    }
}

std::string TestDatabase::uri() const {
    return uriFor(server(), name_);
}

void TestDatabase::exec(const std::string& sql) const {
    Session(uri()).exec(sql);
}

Rows TestDatabase::query(const std::string& sql) const {
    return Session(uri()).query(sql);
}

} // namespace pgtest
