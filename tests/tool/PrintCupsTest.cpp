// rackbook-db prints through CUPS: a private scheduler (cupsd), started in
// a temporary folder with its own cupsd.conf and cups-files.conf
// (FileDevice Yes) and a printer whose device is a file, receives the
// labels as a PDF job, and the file it writes holds the chosen keys'
// codes.  The tool lists that printer and names a missing one.
#include "PrivateCups.h"
#include "TempFolder.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

using namespace rackbook::test;
using namespace testsupport;

namespace {

TEST(PrintCups, LabelsSentToAPrinterComeOutOfItsDeviceAsThePdfOfTheirCodes) {
    TempFolder work;
    const std::string db = work.file("stock.mdb");
    ASSERT_EQ(runInProcess({"demo", db, "--records", "12"}).status, 0);
    PrivateCups cups;
    ASSERT_TRUE(cups.answers()) << cups.log();
    const std::string tool = "CUPS_SERVER=" + shellQuoted(cups.socket()) + " " RACKBOOK_DB_BINARY;

    const ShellResult listed = runShell(tool + " labels --list-printers");
    EXPECT_EQ(listed.status, 0) << listed.out;
    EXPECT_EQ(listed.out, "labels  Label printer of the test\n");

    const ShellResult sent =
        runShell(tool + " labels " + shellQuoted(db) +
                 " --keys 1_1_A1 1_1_A2 --stock thermal-50x25 --printer labels");
    ASSERT_EQ(sent.status, 0) << sent.out << cups.log();
    EXPECT_EQ(sent.out.rfind("Sent 2 labels on 2 pages of thermal-50x25 to the printer labels "
                             "as job ",
                             0),
              0u)
        << sent.out;
    ASSERT_TRUE(cups.jobWritten()) << cups.log();
    const ShellResult pages = runShell("pdftoppm -r 300 -gray -png " + shellQuoted(cups.output()) +
                                       " " + shellQuoted(work.file("page")));
    ASSERT_EQ(pages.status, 0) << pages.out;
    std::string codes;
    for (const std::string& page : work.entries())
        if (page.rfind("page-", 0) == 0)
            codes += runShell("dmtxread -n -N 1 " + shellQuoted(work.file(page))).out;
    EXPECT_EQ(codes, "1_1_A1\n1_1_A2\n");

    const ShellResult missing = runShell(tool + " labels " + shellQuoted(db) +
                                         " --keys 1_1_A1 --stock thermal-50x25 --printer nope");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("no printer \"nope\""), std::string::npos) << missing.out;
}

} // namespace
