// The server type of each column the tool declares: the declaration read as
// an Access type and mapped by storage/ServerTypes.h with the tool's choices
// (the values a stored column holds carried whole).
#include "schema/Schema.h"

#include <gtest/gtest.h>

using namespace rackbook;

namespace {

// One declared Access type and the exact server type text expected for it, compared as whole
// strings.
struct Case {
    const char* declared;
    const char* serverType;
};

TEST(ServerType, EachDeclarationTheToolMeetsTakesItsServerType) {
    // The first quoted name is the collation that every text-like result carries after COLLATE,
    // and the second is the type that YESNO and BIT map to.
    const storage::ServerOwnTypes own{"\"lab\".\"nocase\"", "\"lab\".\"yesno\""};
    // As the rows show, a sized text declaration keeps its size as varchar, while unsized text,
    // memo and LONGTEXT lose it. Declarations match regardless of case. NUMERIC keeps its
    // precision and scale only when they are whole numbers, with the space after the comma
    // dropped; otherwise it falls back to double precision.
    const Case cases[] = {
        {"TEXT(255)", "varchar(255) COLLATE \"lab\".\"nocase\""},
        {"TEXT", "varchar COLLATE \"lab\".\"nocase\""},
        {"VARCHAR(40)", "varchar(40) COLLATE \"lab\".\"nocase\""},
        {"char(5)", "varchar(5) COLLATE \"lab\".\"nocase\""},
        {"MEMO", "text COLLATE \"lab\".\"nocase\""},
        {"LONGTEXT", "text COLLATE \"lab\".\"nocase\""},
        {"DATETIME", "timestamp(0)"},
        {"TIMESTAMP", "timestamp(0)"},
        {"YESNO", "\"lab\".\"yesno\""},
        {"BIT", "\"lab\".\"yesno\""},
        {"INTEGER", "integer"},
        {"LONG", "integer"},
        {"SMALLINT", "smallint"},
        {"BYTE", "smallint"},
        {"BIGINT", "bigint"},
        {"COUNTER", "integer"},
        {"DOUBLE", "double precision"},
        {"REAL", "double precision"},
        {"FLOAT", "double precision"},
        {"SINGLE", "double precision"},
        {"CURRENCY", "numeric(19,4) CONSTRAINT \"mdb_range_Amount\" CHECK (\"Amount\" BETWEEN "
                     "-922337203685477.5808 AND 922337203685477.5807)"},
        {"DECIMAL(10,2)", "numeric(10,2)"},
        {"NUMERIC(19,4)", "numeric(19,4)"},
        {"numeric(10, 2)", "numeric(10,2)"},
        {"NUMERIC(10)", "numeric(10)"},
        {"NUMERIC", "double precision"},
        {"NUMERIC(1.5)", "double precision"},
        // Declarations the tool reads as text (kindOfDeclaredType).
        {"SHORT", "varchar COLLATE \"lab\".\"nocase\""},
        {"MONEY", "numeric(19,4) CONSTRAINT \"mdb_range_Amount\" CHECK (\"Amount\" BETWEEN "
                  "-922337203685477.5808 AND 922337203685477.5807)"},
        {"GUID", "varchar COLLATE \"lab\".\"nocase\""},
        {"BINARY(16)", "varchar(16) COLLATE \"lab\".\"nocase\""},
    };
    for (const Case& c : cases) {
        // The column is named Amount because the CURRENCY and MONEY check takes both its
        // constraint name and its checked column from it. The kind comes from the declaration as
        // the tool reads it, so SHORT, GUID and BINARY pass through that reading first.
        const Column column{"Amount", kindOfDeclaredType(c.declared), c.declared};
        // The declaration is streamed into the message because all rows share one test, and this
        // names the failing one.
        EXPECT_EQ(serverTypeOf(column, own), c.serverType) << c.declared;
    }
}

} // namespace
