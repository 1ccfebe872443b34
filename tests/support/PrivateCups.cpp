// The private CUPS scheduler of the printing tests.
#include "PrivateCups.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

std::string ppd(const std::string& filter) {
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

} // namespace

ShellResult runShell(const std::string& command) {
    ShellResult result;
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

std::string shellQuoted(const std::string& text) {
    return "'" + text + "'";
}

PrivateCups::PrivateCups(Printers printers) {
    ::chmod(folder_.path().c_str(), 0755); // the filter runs as the scheduler's user
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd", "jobs"})
        ::mkdir(folder_.file(sub).c_str(), 0755);
    writeFile(folder_.file("cupsd.conf"),
              "Listen " + socket() +
                  "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    writeFile(folder_.file("cups-files.conf"),
              "FileDevice Yes\nServerRoot " + folder_.path() + "\nRequestRoot " +
                  folder_.file("spool") + "\nCacheDir " + folder_.file("cache") + "\nStateDir " +
                  folder_.file("state") + "\nTempDir " + folder_.file("tmp") + "\nErrorLog " +
                  folder_.file("log/error_log") + "\nAccessLog " + folder_.file("log/access_log") +
                  "\nPageLog " + folder_.file("log/page_log") + "\nSandboxing Relaxed\n");
    const std::string filter = folder_.file("passthrough");
    writeFile(filter, "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n");
    ::chmod(filter.c_str(), 0755);
    writeFile(folder_.file("ppd/labels.ppd"), ppd(filter));
    std::string conf;
    if (printers == Printers::TwoLabelsDefault) {
        writeFile(folder_.file("ppd/dots.ppd"), ppd(filter));
        conf = "<Printer dots>\nInfo Dot printer of the test\nDeviceURI file://" +
               folder_.file("jobs/dots.pdf") +
               "\nState Idle\nAccepting No\nShared No\n</Printer>\n<DefaultPrinter labels>";
    } else {
        conf = "<Printer labels>";
    }
    conf += "\nInfo Label printer of the test\nDeviceURI file://" + output() +
            "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n";
    writeFile(folder_.file("printers.conf"), conf);
    pid_ = fork();
    if (pid_ == 0) {
        execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", folder_.file("cupsd.conf").c_str(), "-s",
              folder_.file("cups-files.conf").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

PrivateCups::~PrivateCups() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool PrivateCups::answers() const {
    for (int tries = 0; tries < 200; ++tries) {
        const ShellResult printer =
            runShell("CUPS_SERVER=" + shellQuoted(socket()) + " lpstat -p labels");
        if (printer.status == 0 && printer.out.rfind("printer labels ", 0) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool PrivateCups::jobWritten() const {
    off_t last = -1;
    for (int tries = 0; tries < 200; ++tries) {
        struct stat info {};
        const bool there = stat(output().c_str(), &info) == 0;
        if (there && info.st_size > 0 && info.st_size == last)
            return true;
        last = there ? info.st_size : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace testsupport
