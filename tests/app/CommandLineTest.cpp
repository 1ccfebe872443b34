// The program's command line, read by the toolkit's option parser: which
// word is the database, which words are the toolkit's, and which lines are
// wrong.  (The toolkit keeps what it parsed for the window it shows next, so
// these cases run in a process of their own that shows no window.)
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<std::string> words; // after the program's name
    bool valid;
    std::optional<std::string> database;
};

CommandLine parse(const std::vector<std::string>& words) {
    std::vector<std::string> all = {"rackbook"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : all)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(all.size()), argv.data());
}

TEST(CommandLine, TheDatabaseAndTheToolkitsOptions) {
    const Case cases[] = {
        {{}, true, std::nullopt},
        {{"stock.mdb"}, true, "stock.mdb"},
        {{"/data/lab stock.mdb"}, true, "/data/lab stock.mdb"},
        {{"-geometry", "800x600+10+10", "stock.mdb"}, true, "stock.mdb"},
        {{"stock.mdb", "-title", "Lab"}, true, "stock.mdb"},
        {{"-title", "stock.mdb"}, true, std::nullopt}, // the title's value
        {{"-ti", "Lab", "-nokbd", "stock.mdb", "-scheme", "plastic"}, true, "stock.mdb"},
        {{"postgresql://lab@db.example.org/stock"}, true, "postgresql://lab@db.example.org/stock"},
        {{"--", "-odd name.mdb"}, true, "-odd name.mdb"},
        {{"-"}, true, "-"},
        {{"a.mdb", "b.mdb"}, false, "a.mdb"},
        {{"-x"}, false, std::nullopt},
        {{"-title"}, false, std::nullopt}, // an option without its value
        {{"--"}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.words)
            line += " " + word;
        const CommandLine parsed = parse(c.words);
        EXPECT_EQ(parsed.valid, c.valid) << "rackbook" << line;
        EXPECT_EQ(parsed.database, c.database) << "rackbook" << line;
    }
}

TEST(CommandLine, TheUsageNamesTheDatabaseAndTheToolkitsOptions) {
    const std::string usage = commandLineUsage();
    EXPECT_EQ(usage.rfind("usage: rackbook [toolkit options] [DATABASE]\noptions are:\n", 0), 0u)
        << usage;
    EXPECT_NE(usage.find("-g[eometry] WxH+X+Y"), std::string::npos) << usage;
}

} // namespace
