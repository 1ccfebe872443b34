// Telling a server's URI from a file's path, and the password masked in every
// form libpq reads it.
#include "Location.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* location;
    const char* masked;
};

class Masking : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masking, HidesThePasswordAndNothingElse) {
    EXPECT_EQ(mdblite::maskedLocation(GetParam().location), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Location, Masking,
    ::testing::Values(
        MaskCase{"postgresql://lab:s3cret@dbhost:5433/stock",
                 "postgresql://lab:***@dbhost:5433/stock"},
        MaskCase{"postgres://lab:s3cret@dbhost/stock", "postgres://lab:***@dbhost/stock"},
        MaskCase{"postgresql://lab@dbhost/stock", "postgresql://lab@dbhost/stock"},
        MaskCase{"postgresql://lab:@dbhost/stock", "postgresql://lab:***@dbhost/stock"},
        MaskCase{"postgresql://lab:p%40ss:w@dbhost/stock", "postgresql://lab:***@dbhost/stock"},
        MaskCase{"postgresql:///stock?host=/run/postgresql&password=s3cret&sslmode=require",
                 "postgresql:///stock?host=/run/postgresql&password=***&sslmode=require"},
        MaskCase{"postgresql://dbhost/stock?pass%77ord=s3cret",
                 "postgresql://dbhost/stock?pass%77ord=***"},
        MaskCase{"postgresql://a:b@h1,h2/db?password=c&user=x",
                 "postgresql://a:***@h1,h2/db?password=***&user=x"},
        // An @ after the first / is no user part.
        MaskCase{"postgresql://dbhost/st@ck", "postgresql://dbhost/st@ck"},
        MaskCase{"/data/lab:s3cret@stock.mdb", "/data/lab:s3cret@stock.mdb"}, MaskCase{"", ""}));

TEST(Location, ServerAddressesAreTheUrisLibpqReads) {
    for (const char* server : {"postgresql://dbhost/stock", "postgres:///stock", "postgresql://"})
        EXPECT_TRUE(mdblite::isServerAddress(server)) << server;
    for (const char* file : {"/data/stock.mdb", "stock.mdb", "postgresql:/stock",
                             "POSTGRESQL://dbhost/stock", "./postgresql://x", ""})
        EXPECT_FALSE(mdblite::isServerAddress(file)) << file;
}

} // namespace
