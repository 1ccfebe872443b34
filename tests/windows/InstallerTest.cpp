// The Windows installer, rackbook-setup.exe, run silently (/S) under Wine in
// a prefix of the test's own: it puts the program, its icon, the uninstaller
// and the Start-menu entry in place and offers "Open with Rackbook" for .mdb
// files without taking the file type; its uninstaller, also silent, takes
// every one of them away again.
#include "Desktop.h"
#include "WinePrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kOpenWith = "HKLM\\Software\\Classes\\.mdb\\OpenWithProgids";
const char* const kProgId = "HKLM\\Software\\Classes\\Rackbook.Database\\shell\\open\\command";
const char* const kUninstallEntry =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Rackbook";

struct Installed {
    std::string folder;             // the program's folder
    std::vector<std::string> files; // what the installer puts there and in the Start menu
};

Installed installedFiles(const WinePrefix& prefix) {
    Installed installed;
    installed.folder = prefix.driveC() + "/Program Files/Rackbook";
    installed.files = {
        installed.folder + "/rackbook.exe", installed.folder + "/images/rackbook.ico",
        installed.folder + "/uninstall.exe",
        prefix.driveC() +
            "/ProgramData/Microsoft/Windows/Start Menu/Programs/Rackbook/Rackbook.lnk"};
    return installed;
}

TEST(Installer, InstallsAndUninstallsSilently) {
    WinePrefix prefix;
    ASSERT_TRUE(prefix.ready()) << "wineboot could not make the Wine prefix";
    const Installed installed = installedFiles(prefix);

    ASSERT_EQ(prefix.run(std::string("'") + RACKBOOK_SETUP + "' /S"), 0);
    for (const std::string& file : installed.files)
        EXPECT_TRUE(fs::is_regular_file(file)) << file << " was not installed";
    EXPECT_EQ(fs::file_size(installed.folder + "/rackbook.exe"), fs::file_size(RACKBOOK_EXE))
        << "the installed program is not the one built";
    EXPECT_NE(prefix.query(kOpenWith).find("Rackbook.Database"), std::string::npos)
        << "no \"Open with Rackbook\" for .mdb files";
    EXPECT_NE(prefix.query(kProgId).find("rackbook.exe\" \"%1\""), std::string::npos)
        << prefix.query(kProgId);
    EXPECT_EQ(prefix.query("HKLM\\Software\\Classes\\.mdb").find("(Default)"), std::string::npos)
        << "the installer took the .mdb file type";
    EXPECT_NE(prefix.query(kUninstallEntry).find("uninstall.exe"), std::string::npos);

    // The uninstaller runs a copy of itself and returns at once: its work is
    // done when the program's folder has gone.
    ASSERT_EQ(prefix.run("'C:\\Program Files\\Rackbook\\uninstall.exe' /S"), 0);
    EXPECT_TRUE(desktop::waitFor([&] { return !fs::exists(installed.folder); }, 60))
        << installed.folder << " is still there after the uninstall";
    for (const std::string& file : installed.files)
        EXPECT_FALSE(fs::exists(file)) << file << " was left behind";
    EXPECT_EQ(prefix.query(kOpenWith).find("Rackbook.Database"), std::string::npos)
        << "\"Open with Rackbook\" was left behind";
    EXPECT_EQ(prefix.query(kProgId), "");
    EXPECT_EQ(prefix.query(kUninstallEntry), "");
}

} // namespace
