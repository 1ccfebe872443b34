// Database paths that name a server: which ones do, and the text shown for
// them, with any password replaced.
#include "file/ServerAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerAddress, OnlyTheTwoSchemesNameAServer) {
    EXPECT_TRUE(isServerAddress("postgresql://lab-db/stock"));
    EXPECT_TRUE(isServerAddress("postgres:///stock?host=/run/postgresql"));
    EXPECT_FALSE(isServerAddress("/home/lab/stock.mdb"));
    EXPECT_FALSE(isServerAddress("stock.mdb"));
    EXPECT_FALSE(isServerAddress("postgresql:/stock"));
    EXPECT_FALSE(isServerAddress("./postgresql://x"));
    EXPECT_FALSE(isServerAddress(""));
}

struct MaskCase {
    const char* path;
    const char* shown;
};

TEST(ServerAddress, ThePasswordIsReplacedWhereverTheAddressHoldsOne) {
    const MaskCase cases[] = {
        {"postgresql://ann:s3cret@lab-db:5433/stock", "postgresql://ann:***@lab-db:5433/stock"},
        {"postgres://ann:@lab-db/stock", "postgres://ann:***@lab-db/stock"},
        {"postgresql://ann@lab-db/stock", "postgresql://ann@lab-db/stock"},
        {"postgresql://lab-db/stock?user=ann&password=s3cret&sslmode=require",
         "postgresql://lab-db/stock?user=ann&password=***&sslmode=require"},
        {"postgresql:///stock?password=a%26b", "postgresql:///stock?password=***"},
        // A parameter name written with %XX is still the password.
        {"postgresql:///stock?pass%77ord=x&host=/run/postgresql",
         "postgresql:///stock?pass%77ord=***&host=/run/postgresql"},
        // An @ after the first / belongs to the database name or a
        // parameter, not to a user.
        {"postgresql://lab-db/st:ock@x", "postgresql://lab-db/st:ock@x"},
        {"postgresql:///stock?host=/run/postgresql", "postgresql:///stock?host=/run/postgresql"},
        // A file's path is shown as it is, whatever it holds.
        {"/home/ann:s3cret@lab/stock.mdb", "/home/ann:s3cret@lab/stock.mdb"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(withoutPassword(c.path), c.shown) << c.path;
}

} // namespace
