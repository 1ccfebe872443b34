// rackbook-db prints through CUPS: a private scheduler (cupsd), started in
// a temporary folder with its own cupsd.conf and cups-files.conf
// (FileDevice Yes) and a printer whose device is a file, receives the
// labels as a PDF job, and the file it writes holds the chosen keys'
// codes.  The tool lists that printer and names a missing one.
#include "TempFolder.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace rackbook::test;
using namespace testsupport;

namespace {

std::string shellQuoted(const std::string& text) {
    return "'" + text + "'";
}

// The output and exit status of the shell command `command`.
RunResult shell(const std::string& command) {
    RunResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Waits until `path` exists and has stopped growing, for at most 20 s.
bool waitForFile(const std::string& path) {
    off_t last = -1;
    for (int tries = 0; tries < 200; ++tries) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && info.st_size > 0 && info.st_size == last)
            return true;
        last = stat(path.c_str(), &info) == 0 ? info.st_size : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A CUPS scheduler of the test's own on a Unix socket in a temporary folder,
// with one printer, "labels", that writes every job to jobs/job.pdf through
// a filter passing the PDF on unchanged.  Stopped and removed at the end.
class PrivateCups {
public:
    PrivateCups() {
        ::chmod(folder_.path().c_str(), 0755); // the filter runs as the scheduler's user
        for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd", "jobs"})
            ::mkdir(folder_.file(sub).c_str(), 0755);
        writeFile(folder_.file("cupsd.conf"),
                  "Listen " + socket() +
                      "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        writeFile(folder_.file("cups-files.conf"),
                  "FileDevice Yes\nServerRoot " + folder_.path() + "\nRequestRoot " +
                      folder_.file("spool") + "\nCacheDir " + folder_.file("cache") +
                      "\nStateDir " + folder_.file("state") + "\nTempDir " + folder_.file("tmp") +
                      "\nErrorLog " + folder_.file("log/error_log") + "\nAccessLog " +
                      folder_.file("log/access_log") + "\nPageLog " + folder_.file("log/page_log") +
                      "\nSandboxing Relaxed\n");
        const std::string filter = folder_.file("passthrough");
        writeFile(filter, "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n");
        ::chmod(filter.c_str(), 0755);
        writeFile(folder_.file("ppd/labels.ppd"), ppd(filter));
        writeFile(folder_.file("printers.conf"),
                  "<Printer labels>\nInfo Label printer of the test\nDeviceURI file://" + output() +
                      "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n");
        pid_ = fork();
        if (pid_ == 0) {
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", folder_.file("cupsd.conf").c_str(), "-s",
                  folder_.file("cups-files.conf").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PrivateCups() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    std::string socket() const { return folder_.file("cups.sock"); }
    std::string output() const { return folder_.file("jobs/job.pdf"); }
    std::string log() const { return readFile(folder_.file("log/error_log")); }

    // Whether the scheduler answers on its socket with the printer there
    // (within 20 s).
    bool answers() const {
        for (int tries = 0; tries < 200; ++tries) {
            const RunResult printer =
                shell("CUPS_SERVER=" + shellQuoted(socket()) + " lpstat -p labels");
            if (printer.status == 0 && printer.out.rfind("printer labels ", 0) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    static std::string ppd(const std::string& filter) {
        return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
               "*PCFileName: \"LABELS.PPD\"\n*Manufacturer: \"Rackbook\"\n"
               "*Product: \"(Labels)\"\n*ModelName: \"Rackbook test labels\"\n"
               "*ShortNickName: \"Rackbook test labels\"\n*NickName: \"Rackbook test labels\"\n"
               "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
               "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
               "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
               "*cupsFilter: \"application/pdf 0 " +
               filter +
               "\"\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
               "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
               "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
               "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
    }

    TempFolder folder_;
    pid_t pid_ = -1;
};

TEST(PrintCups, LabelsSentToAPrinterComeOutOfItsDeviceAsThePdfOfTheirCodes) {
    TempFolder work;
    const std::string db = work.file("stock.mdb");
    ASSERT_EQ(runInProcess({"demo", db, "--records", "12"}).status, 0);
    PrivateCups cups;
    ASSERT_TRUE(cups.answers()) << cups.log();
    const std::string tool = "CUPS_SERVER=" + shellQuoted(cups.socket()) + " " RACKBOOK_DB_BINARY;

    const RunResult listed = shell(tool + " labels --list-printers");
    EXPECT_EQ(listed.status, 0) << listed.out;
    EXPECT_EQ(listed.out, "labels  Label printer of the test\n");

    const RunResult sent = shell(tool + " labels " + shellQuoted(db) +
                                 " --keys 1_1_A1 1_1_A2 --stock thermal-50x25 --printer labels");
    ASSERT_EQ(sent.status, 0) << sent.out << cups.log();
    EXPECT_EQ(sent.out.rfind("Sent 2 labels on 2 pages of thermal-50x25 to the printer labels "
                             "as job ",
                             0),
              0u)
        << sent.out;
    ASSERT_TRUE(waitForFile(cups.output())) << cups.log();
    const RunResult pages = shell("pdftoppm -r 300 -gray -png " + shellQuoted(cups.output()) + " " +
                                  shellQuoted(work.file("page")));
    ASSERT_EQ(pages.status, 0) << pages.out;
    std::string codes;
    for (const std::string& page : work.entries())
        if (page.rfind("page-", 0) == 0)
            codes += shell("dmtxread -n -N 1 " + shellQuoted(work.file(page))).out;
    EXPECT_EQ(codes, "1_1_A1\n1_1_A2\n");

    const RunResult missing = shell(tool + " labels " + shellQuoted(db) +
                                    " --keys 1_1_A1 --stock thermal-50x25 --printer nope");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("no printer \"nope\""), std::string::npos) << missing.out;
}

} // namespace
