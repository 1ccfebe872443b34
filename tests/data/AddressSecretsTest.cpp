// The program opening addresses that a password with '/', '@', ':', '?', '%',
// '&' or '=' has made malformed: the line it prints at the open names the
// address masked, the open fails with the connect step's alert, and neither
// the alerts nor standard output nor standard error show a piece of the
// password.
#include "AlertReasons.h"
#include "support/ProgramFixture.h"

#include "SecretPieces.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <unistd.h>

namespace {

using Texts = std::vector<std::string>;
using testsupport::shownPieces;

struct SecretOpen {
    const char* name;
    const char* location;
    const char* password;
    const char* printed; // the line printed at the open, without its line break
    const char* errors;  // standard error
};

// Names the case by its address in gtest's output.
void PrintTo(const SecretOpen& c, std::ostream* out) {
    *out << c.location;
}

// Runs the program in a folder for as long as it lives, so that nothing an
// open writes beside a relative path lands elsewhere.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) {
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) != nullptr && chdir(folder.c_str()) == 0)
            previous_ = here;
    }
    ~WorkingFolder() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << previous_;
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool entered() const { return !previous_.empty(); }

private:
    std::string previous_;
};

class AddressSecrets : public ProgramTest, public ::testing::WithParamInterface<SecretOpen> {};

TEST_P(AddressSecrets, TheOpenShowsTheAddressMaskedAndNoPieceOfThePassword) {
    const SecretOpen& c = GetParam();
    const WorkingFolder inFolder(folder.path());
    ASSERT_TRUE(inFolder.entered());
    ::testing::internal::CaptureStderr();
    openDatabase(c.location);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string printed = takeStdout();

    EXPECT_EQ(printed, std::string(c.printed) + "\n");
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(testsupport::alertsSayWhy(
        {messages.front()},
        {"SQLDriverConnect(connection to the database) \nError, in the set_column_names"}));
    for (const std::string& message : messages)
        EXPECT_EQ(shownPieces(message, c.password), Texts{}) << message;
    EXPECT_EQ(shownPieces(printed, c.password), Texts{}) << printed;
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(shownPieces(errors, c.password), Texts{}) << errors;
    EXPECT_EQ(folder.entries(), Texts{});
    EXPECT_EQ(liveHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Program, AddressSecrets,
    ::testing::Values(
        SecretOpen{"SlashAtColonPercentInUserInfo", "postgresql://ann:Pw/d@Se:cr%zzet@dbhost/stock",
                   "Pw/d@Se:cr%zzet", "postgresql://ann:***@dbhost/stock", ""},
        SecretOpen{"SlashInUserInfoReadAsPort", "postgresql://ann:Pw/dSe9q@dbhost:5432/stock",
                   "Pw/dSe9q", "postgresql://ann:***@dbhost:5432/stock", ""},
        SecretOpen{"AtInUserNameColonLater", "postgresql://ann@lab:PwdSe9q@dbhost/stock", "PwdSe9q",
                   "postgresql://ann@lab:***@dbhost/stock", ""},
        SecretOpen{"AmpersandAndEqualsInPasswordParameter",
                   "postgresql://dbhost/stock?password=Pwd&Se9q=x&sslmode=require", "Pwd&Se9q=x",
                   "postgresql://dbhost/stock?password=***&sslmode=require", ""},
        SecretOpen{"EncodedPasswordKey", "postgresql://dbhost/stock?pass%77ord=Pw%zzSe9q",
                   "Pw%zzSe9q", "postgresql://dbhost/stock?pass%77ord=***", ""},
        SecretOpen{"NoServerWithQuestionMarkInUserInfo",
                   "postgresql://ann:Pw?dSe9q@/stock?host=/tmp/no-such-folder-7w", "Pw?dSe9q",
                   "postgresql://ann:***@/stock?host=/tmp/no-such-folder-7w", ""},
        // Not a server's address (libpq reads the scheme in lower case only):
        // a file's path, which the backup cannot copy; that line on standard
        // error names it masked too.
        SecretOpen{"SchemeInCapitalsIsAFilesPath", "POSTGRESQL://ann:PwdSe9q@dbhost/stock",
                   "PwdSe9q", "POSTGRESQL://ann:***@dbhost/stock",
                   "Backup of the database failed: cannot create "
                   "POSTGRESQL://ann:***@dbhost/backup: No such file or directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
