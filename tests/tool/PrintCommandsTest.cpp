// rackbook-db's labels and box-sheet on a file and on a server alike, read
// back with real readers: every preset's PDF rendered by pdftoppm and its
// codes decoded by dmtxread give exactly the chosen keys (an apostrophe and
// a non-ASCII letter among them), in box order; pdftotext of a box sheet
// lists every key, the describing column and the row letters.  Bad input
// (an unknown preset, an empty choice, an unwritable file, a key with a
// control character or too long for the code) is refused with a clear
// message and leaves no PDF, whole or half.
#include "PgServer.h"
#include "TempFolder.h"
#include "ToolTestSupport.h"

#include "Stock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace rackbook::test;
using namespace testsupport;

namespace {

// Holds an apostrophe, which literal() must double for SQL, and bytes above 127, so the tool, the
// PDF and the code reader all have to carry the key through unchanged.
const std::string kOddKey = "Lab's_\xC3\x9C_C3";

// The output of the shell command `command`; fails the test when it fails.
std::string shell(const std::string& command) {
    // Reads the whole output in 4096-byte chunks. A failing command still returns what it printed,
    // and the nonzero status of pclose only marks the test as failed.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << command;
        return out;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// Wraps the whole text in single quotes, so the shell takes a path with spaces as one word.
std::string shellQuoted(const std::string& text) {
    return "'" + text + "'";
}

// Splits on '\n'. A final piece without a newline is kept, a trailing newline adds no empty line,
// and empty text gives no lines: "a\nb\n" and "a\nb" both give {"a", "b"}, and "a\n\nb" gives
// {"a", "", "b"}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        out.push_back(text.substr(from, end - from));
    if (from < text.size())
        out.push_back(text.substr(from));
    return out;
}

// The contents of the codes on the pages of `pdf`, page by page, each page
// rendered by pdftoppm at `dpi` and read by dmtxread, which stops after
// `perPage` codes.
std::vector<std::string> decodePages(const TempFolder& folder, const std::string& pdf, int dpi,
                                     int perPage) {
    // pdftoppm writes one image per page, each named from this prefix followed by "-".
    const std::string prefix = folder.file("page");
    shell("pdftoppm -r " + std::to_string(dpi) + " -gray -png " + shellQuoted(pdf) + " " +
          shellQuoted(prefix));
    std::vector<std::string> codes;
    for (const std::string& name : folder.entries()) {
        // Skips the PDFs and anything else in the folder that is not a page image.
        if (name.rfind("page-", 0) != 0)
            continue;
        for (const std::string& code : lines(shell("dmtxread -n -N " + std::to_string(perPage) +
                                                   " " + shellQuoted(folder.file(name)))))
            codes.push_back(code);
        // Each image is removed once read, so a later call on the same folder, as in the loop over
        // presets, does not read the pages of an earlier PDF again.
        std::remove(folder.file(name).c_str());
    }
    return codes;
}

// Where a case runs, with SQL run around the tool.
class Place {
public:
    virtual ~Place() = default;
    virtual std::string location() const = 0;
    virtual void around(const std::string& sql) = 0;
    // SQL for the text of one byte below 128.
    virtual std::string byteText(int byte) const = 0;
};

// The database is an SQLite file in a folder of its own, and SQL is piped to the sqlite3 shell.
class FilePlace : public Place {
public:
    std::string location() const override { return path_; }
    void around(const std::string& sql) override {
        // -bail stops at the first error, so a failing statement gives a nonzero status, and 2>&1
        // keeps its message off the terminal.
        FILE* shell = popen(("sqlite3 -bail " + shellQuoted(path_) + " 2>&1").c_str(), "w");
        ASSERT_NE(shell, nullptr);
        std::fputs((sql + ";\n").c_str(), shell);
        // Because around() returns void, a failed ASSERT only returns from it. The test goes on,
        // but it is marked as failed.
        ASSERT_EQ(pclose(shell), 0) << sql;
    }
    std::string byteText(int byte) const override { return "char(" + std::to_string(byte) + ")"; }

private:
    // Declared before path_, so the folder exists when path_ is initialised from it.
    TempFolder folder_;
    std::string path_ = folder_.file("stock.mdb");
};

// The database is one on the PostgreSQL test server. Its URI is the location, and SQL runs through
// its own connection.
class ServerPlace : public Place {
public:
    std::string location() const override { return db_.uri(); }
    void around(const std::string& sql) override { db_.exec(sql); }
    std::string byteText(int byte) const override { return "chr(" + std::to_string(byte) + ")"; }

private:
    pgtest::TestDatabase db_;
};

// A text as an SQL literal.
std::string literal(const std::string& text) {
    // Doubles each single quote: "Lab's" becomes 'Lab''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

class PrintCommands : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // Any parameter other than "file" runs against the server.
        if (GetParam() == "file")
            place_ = std::make_unique<FilePlace>();
        else
            place_ = std::make_unique<ServerPlace>();
        // The table must exist before add() can insert into it.
        ASSERT_EQ(runInProcess({"create", location()}).status, 0);
        // Box 7/B, stored out of grid order; one record outside its grid.
        add("7_B_fridge", "7", "B", "fridge door", "DH5alpha");
        add("7_B_A2", "7", "B", "A2", "E. coli BL21(DE3) pLysS with a describing text too long");
        add(kOddKey, "7", "B", "C3", "B. subtilis 168");
        add("7_B_A1", "7", "B", "A1", "E. coli K12");
        // A record in another rack and box, which the labels and the sheet of 7/B must leave out.
        add("8_A_A1", "8", "A", "A1", "elsewhere");
    }

    std::string location() const { return place_->location(); }

    void add(const std::string& key, const std::string& rack, const std::string& box,
             const std::string& position, const std::string& strain) {
        addKeyed(literal(key), rack, box, position, strain);
    }
    // Adds a record whose key is the SQL expression `key`.
    void addKeyed(const std::string& key, const std::string& rack, const std::string& box,
                  const std::string& position, const std::string& strain) {
        // Every record gets the same date, and the keys test looks for that date in the PDF's
        // text.
        place_->around("INSERT INTO \"StockTable\" (\"Index_ID\", \"Rack\", \"Box\", "
                       "\"Position\", \"Strain\", \"Dates_ID\") VALUES (" +
                       key + ", " + literal(rack) + ", " + literal(box) + ", " + literal(position) +
                       ", " + literal(strain) + ", '2024-03-05')");
    }

    // Declared before out_, so the output folder is destroyed before the database.
    std::unique_ptr<Place> place_;
    // Holds only the PDFs and page images, so the refusal test can check its exact list of
    // entries.
    TempFolder out_;
};

TEST_P(PrintCommands, EveryPresetsCodesScanAsTheBoxsKeysInBoxOrder) {
    // The three records inside the grid come in place order A1, A2, C3, and the record outside the
    // grid comes last.
    const std::vector<std::string> inBoxOrder = {"7_B_A1", "7_B_A2", kOddKey, "7_B_fridge"};
    for (const rackbook::print::LabelStock& stock : rackbook::print::labelStocks()) {
        SCOPED_TRACE(stock.name);
        const std::string pdf = out_.file(stock.name + ".pdf");
        const RunResult run = runInProcess(
            {"labels", location(), "--rack", "7", "--box", "B", "--stock", stock.name, "-o", pdf});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("Wrote 4 labels on ", 0), 0u) << run.out;
        // dmtxread can stop once it has every label on a page, which is at most the four of box
        // 7/B.
        const int perPage = std::min(stock.labelsPerPage(), 4);
        // Roll presets are rendered at 600 dpi and sheet presets at 300.
        std::vector<std::string> codes = decodePages(out_, pdf, stock.roll ? 600 : 300, perPage);
        // A roll has one label per page, so the order of the pages shows the order of the labels.
        if (stock.roll) {
            EXPECT_EQ(codes, inBoxOrder); // a page per label, in box order
        } else {
            // On a sheet, the order in which dmtxread finds several codes on one page is not the
            // order of the labels, so only the set of codes is compared.
            std::vector<std::string> expected = inBoxOrder;
            std::sort(expected.begin(), expected.end());
            std::sort(codes.begin(), codes.end());
            EXPECT_EQ(codes, expected);
        }
    }
}

TEST_P(PrintCommands, KeysArePrintedInTheOrderGivenAsTheRecordsSpellThem) {
    const std::string pdf = out_.file("keys.pdf");
    // The key "7_b_a2" differs from the record only in case. The label must carry the record's own
    // spelling "7_B_A2", and the labels must follow the order of the command line.
    const RunResult run = runInProcess(
        {"labels", location(), "--keys", "7_b_a2", kOddKey, "--stock", "thermal-50x25", "-o", pdf});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(decodePages(out_, pdf, 400, 1), (std::vector<std::string>{"7_B_A2", kOddKey}));
    const std::string text = shell("pdftotext " + shellQuoted(pdf) + " -");
    EXPECT_NE(text.find("2024-03-05"), std::string::npos) << text;
    EXPECT_NE(text.find("B. subtilis 168"), std::string::npos) << text;
}

TEST_P(PrintCommands, ABoxSheetListsEveryKeyTheRowLettersAndWhatLiesOutside) {
    const std::string pdf = out_.file("sheet.pdf");
    // The box is given as "b", and the reply names it 7/B as the records spell it.
    const RunResult run = runInProcess({"box-sheet", location(), "7", "b", "-o", pdf});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote the sheet of box 7/B (4 records) to " + pdf + "\n");
    // The awk filter leaves only the page count from the output of pdfinfo.
    EXPECT_EQ(shell("pdfinfo " + shellQuoted(pdf) + " | awk '/^Pages:/ {print $2}'"), "1\n");
    const std::string text = shell("pdftotext " + shellQuoted(pdf) + " -");
    const std::vector<std::string> textLines = lines(text);
    for (const std::string& key :
         std::vector<std::string>{"7_B_A1", "7_B_A2", kOddKey, "7_B_fridge"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    for (char row = 'A'; row <= 'I'; ++row)
        EXPECT_NE(std::find(textLines.begin(), textLines.end(), std::string(1, row)),
                  textLines.end())
            << row << "\n"
            << text;
    // 81 places is the 9 × 9 grid. Three records lie in it (A1, A2, C3), and the fridge door
    // record is listed outside it.
    for (const std::string& piece :
         std::vector<std::string>{"Rack 7, box B", "E. coli K12", "B. subtilis 168",
                                  "Outside the grid:", "\"fridge door\"", "3 of 81 places used"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    EXPECT_EQ(text.find("8_A_A1"), std::string::npos) << text;
}

TEST_P(PrintCommands, BadInputIsRefusedClearlyAndLeavesNoPdf) {
    // The key is built in SQL as "7_C_" followed by byte 9 (a tab) and then "A1", because a key
    // with a control character cannot be written as a plain literal.
    addKeyed(literal("7_C_") + " || " + place_->byteText(9) + " || " + literal("A1"), "7", "C",
             "A1", "tab in its key");
    // 4 + 10 × 4 = 44 characters.
    std::string longKey = "7_D_"; // mixed case defeats the code's packed sets
    for (int i = 0; i < 10; ++i)
        longKey += "aB3'";
    add(longKey, "7", "D", "A1", "key too long for a dot");
    // A PDF already present, which the "already exists" case must leave alone and every other case
    // must not add to.
    writeFile(out_.file("kept.pdf"), "the labels printed before");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Its folder "missing" is never made, so opening the file fails.
    const std::string unwritable = out_.file("missing/labels.pdf");
    // Usage errors (an unknown preset, no choice of records) exit with 2, and refusals of the data
    // or the output exit with 1.
    const Case cases[] = {
        {{"--rack", "7", "--stock", "cryo", "-o", out_.file("new.pdf")},
         2,
         "unknown label stock \"cryo\" (known: cryo-roll-25x13, tube-dot-10"},
        {{"--rack", "99", "--stock", "tube-dot-10", "-o", out_.file("new.pdf")},
         1,
         "no record in rack \"99\""},
        {{"--keys", "7_B_Z9", "--stock", "tube-dot-10", "-o", out_.file("new.pdf")},
         1,
         "no record has the key \"7_B_Z9\""},
        {{"--stock", "tube-dot-10", "-o", out_.file("new.pdf")},
         2,
         "choose the records with --rack, --box or --keys"},
        {{"--rack", "7", "--box", "B", "--stock", "tube-dot-10", "-o", out_.file("kept.pdf")},
         1,
         out_.file("kept.pdf") + ": already exists; it is left as it is (choose a new name)"},
        {{"--rack", "7", "--box", "B", "--stock", "tube-dot-10", "-o", unwritable},
         1,
         "cannot write " + unwritable + ": No such file or directory"},
        {{"--rack", "7", "--box", "C", "--stock", "tube-dot-10", "-o", out_.file("new.pdf")},
         1,
         "the key \"7_C_ A1\" holds the control character U+0009"},
        {{"--rack", "7", "--box", "D", "--stock", "tube-dot-10", "-o", out_.file("new.pdf")},
         1,
         "the key \"" + longKey + "\" is too long for the code of the stock \"tube-dot-10\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"labels", location()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = runInProcess(args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // After every case the folder holds only kept.pdf, so no refused run left a whole or a
        // partial new.pdf.
        EXPECT_EQ(out_.entries(), std::vector<std::string>{"kept.pdf"}) << c.message;
    }
    EXPECT_EQ(readFile(out_.file("kept.pdf")), "the labels printed before");
    const RunResult empty =
        runInProcess({"box-sheet", location(), "9", "9", "-o", out_.file("s.pdf")});
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("no record in box \"9\" of rack \"9\""), std::string::npos)
        << empty.err;
    EXPECT_EQ(out_.entries(), std::vector<std::string>{"kept.pdf"});
}

// Each test of PrintCommands runs once on a file and once on a server.
INSTANTIATE_TEST_SUITE_P(FileAndServer, PrintCommands, ::testing::Values("file", "server"));

TEST(PrintCommandsList, ListStockPrintsOnePresetALineItsNameFirst) {
    const RunResult run = runInProcess({"labels", "--list-stock"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> listed = lines(run.out);
    // Exactly one line for each preset, with nothing before or after.
    ASSERT_EQ(listed.size(), rackbook::print::labelStocks().size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i].rfind(rackbook::print::labelStocks()[i].name + "  ", 0), 0u)
            << listed[i];
}

} // namespace
