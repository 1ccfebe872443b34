// A Wine prefix of a test's own: see WinePrefix.h.
#include "WinePrefix.h"

#include "Desktop.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Debian's Wine keeps the wineserver's socket of a prefix in
// /tmp/wine-XXXXXX/server-<device>-<inode of the prefix>: its name, "" when
// the prefix cannot be read.
std::string serverFolderName(const std::string& prefix) {
    struct stat status {};
    if (::stat(prefix.c_str(), &status) != 0)
        return std::string();
    char name[64];
    std::snprintf(name, sizeof name, "server-%llx-%llx",
                  static_cast<unsigned long long>(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    return name;
}

// Removes the wineserver's folder of an ended prefix, and the folder that
// held it once empty.
void removeServerFolder(const std::string& name) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", ignored)) {
        const std::string folder = entry.path().filename().string();
        if (folder.rfind("wine-", 0) != 0 || !fs::exists(entry.path() / name, ignored))
            continue;
        fs::remove_all(entry.path() / name, ignored);
        if (fs::is_empty(entry.path(), ignored))
            fs::remove(entry.path(), ignored);
    }
}

} // namespace

WinePrefix::WinePrefix() {
    ::setenv("WINEPREFIX", folder_.path().c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ready_ = run("wineboot -i") == 0;
}

WinePrefix::~WinePrefix() {
    const std::string end = std::string(WINESERVER_BINARY) + " -k >/dev/null 2>&1; " +
                            WINESERVER_BINARY + " -w >/dev/null 2>&1";
    (void)std::system(end.c_str());
    const std::string server = serverFolderName(folder_.path());
    if (!server.empty())
        removeServerFolder(server);
    for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"})
        ::unsetenv(name);
}

int WinePrefix::run(const std::string& arguments) const {
    const std::string command =
        std::string(WINE_BINARY) + " " + arguments + " >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WinePrefix::query(const std::string& key) const {
    // reg answers a missing key on standard output too, and fails.
    return desktop::capture("out=$(" + std::string(WINE_BINARY) + " reg query '" + key +
                            "' 2>/dev/null) && printf '%s' \"$out\"");
}
