// pg_test_server start|stop STATEFILE: the ctest fixture around the tests
// that need a PostgreSQL server. start makes a private server (see
// PgServer.h) and writes where it listens into STATEFILE; stop stops it and
// removes its folder and STATEFILE. A server that an interrupted run left in
// STATEFILE is stopped before a new one starts.
#include "PgServer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int start(const std::string& stateFile) {
    if (auto left = pgtest::readState(stateFile))
        pgtest::stopServer(*left);
    const pgtest::ServerAddress address = pgtest::startServer();
    const std::string temporary = stateFile + ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << pgtest::describe(address);
        if (!out) {
            pgtest::stopServer(address);
            std::fprintf(stderr, "pg_test_server: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, stateFile);
    std::printf("test server in %s\n", address.folder.c_str());
    return 0;
}

int stop(const std::string& stateFile) {
    if (auto address = pgtest::readState(stateFile)) {
        pgtest::stopServer(*address);
        std::printf("test server in %s stopped and removed\n", address->folder.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove(stateFile, ignored);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 3 ? argv[1] : "";
    try {
        if (command == "start")
            return start(argv[2]);
        if (command == "stop")
            return stop(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pg_test_server: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: pg_test_server start|stop STATEFILE\n");
    return 2;
}
