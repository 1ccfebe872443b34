// Recognising Microsoft Access files by their header.
#include "AccessFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace rackbook::storage;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// The first bytes of a Jet 4 file (Access 2000-2003) and of an ACE file.
const std::string kJetHeader =
    std::string("\x00\x01\x00\x00", 4) + "Standard Jet DB" + std::string("\x00\x01\x00\x00\x00", 5);
// Built like kJetHeader: four leading bytes, the 15-character engine name, then five more bytes.
const std::string kAceHeader =
    std::string("\x00\x01\x00\x00", 4) + "Standard ACE DB" + std::string("\x00\x02\x00\x00\x00", 5);

// The name must start at byte 4 exactly: 19 bytes (4 plus the 15 of the name) is enough, 18 cuts
// the name short, and offsets 0 and 5 fail; the comparison is case-sensitive, and only the Jet and
// ACE names are accepted.
TEST(AccessFile, TheEngineNameAtByteFourMarksAnAccessHeader) {
    const struct {
        const char* name;
        std::string header;
        bool access;
    } cases[] = {
        {"Jet", kJetHeader, true},
        {"ACE", kAceHeader, true},
        {"exactly the name's end", kJetHeader.substr(0, 19), true},
        {"cut inside the name", kJetHeader.substr(0, 18), false},
        {"name at byte 0", "Standard Jet DB" + std::string(10, '\0'), false},
        {"name at byte 5", std::string(5, '\0') + "Standard Jet DB", false},
        {"other engine", std::string(4, '\0') + "Standard XYZ DB", false},
        {"lower case", std::string(4, '\0') + "standard jet db", false},
        {"SQLite", std::string("SQLite format 3\0", 16) + std::string(84, '\0'), false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAccessHeader(c.header), c.access) << c.name;
}

// A 12-byte file is too short to hold the name; text, empty, missing files and a folder are all
// expected to answer false rather than throw.
TEST(AccessFile, ReadsTheHeaderOfAFile) {
    TempFolder folder;
    writeFile(folder.file("jet.mdb"), kJetHeader + std::string(4000, '\x07'));
    writeFile(folder.file("ace.accdb"), kAceHeader + std::string(4000, '\x07'));
    writeFile(folder.file("short.mdb"), kJetHeader.substr(0, 12));
    writeFile(folder.file("text.mdb"), "Index_ID,Rack,Box\n1_1_1,1,1\n");
    writeFile(folder.file("empty.mdb"), "");

    EXPECT_TRUE(isAccessFile(folder.file("jet.mdb")));
    EXPECT_TRUE(isAccessFile(folder.file("ace.accdb")));
    EXPECT_FALSE(isAccessFile(folder.file("short.mdb")));
    EXPECT_FALSE(isAccessFile(folder.file("text.mdb")));
    EXPECT_FALSE(isAccessFile(folder.file("empty.mdb")));
    EXPECT_FALSE(isAccessFile(folder.file("missing.mdb")));
    EXPECT_FALSE(isAccessFile(folder.path()));
}

} // namespace
