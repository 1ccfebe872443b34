// Which Access column types are carried, and as what: every column type
// mdbtools reports, the declared type it gets in a file and the type a server
// gives that declaration; and the exact texts of Currency values.
#include "mdb/AccessTypes.h"
#include "schema/Schema.h"

#include <gtest/gtest.h>

using namespace rackbook;

namespace {

struct TypeCase {
    const char* what; // the column as Access shows it
    AccessColumn column;
    const char* declared;   // in a file; "" when it cannot be carried
    const char* serverType; // on a server
};

AccessColumn of(AccessType type, int textChars = 0, int precision = 0, int scale = 0,
                bool autoNumber = false) {
    return AccessColumn{"c", static_cast<int>(type), textChars, precision, scale, autoNumber};
}

const char* const kNoCase = "varchar(255) COLLATE \"lab\".\"nocase\"";

const TypeCase kCases[] = {
    {"Yes/No (MDB_BOOL)", of(AccessType::YesNo), "YESNO", "\"lab\".\"yesno\""},
    {"Byte (MDB_BYTE)", of(AccessType::Byte), "INTEGER", "integer"},
    {"Integer (MDB_INT)", of(AccessType::Integer), "INTEGER", "integer"},
    {"Long Integer (MDB_LONGINT)", of(AccessType::LongInteger), "LONG", "integer"},
    {"AutoNumber (MDB_LONGINT, auto)", of(AccessType::LongInteger, 0, 0, 0, true), "COUNTER",
     "integer"},
    {"Currency (MDB_MONEY)", of(AccessType::Currency), "CURRENCY",
     "numeric(19,4) CONSTRAINT \"mdb_range_c\" CHECK (\"c\" BETWEEN -922337203685477.5808 AND "
     "922337203685477.5807)"},
    {"Single (MDB_FLOAT)", of(AccessType::Single), "REAL", "double precision"},
    {"Double (MDB_DOUBLE)", of(AccessType::Double), "DOUBLE", "double precision"},
    {"Date/Time (MDB_DATETIME)", of(AccessType::DateTime), "DATETIME", "timestamp(0)"},
    {"Text(50) (MDB_TEXT)", of(AccessType::Text, 50), "TEXT(50)",
     "varchar(50) COLLATE \"lab\".\"nocase\""},
    {"Text(255) (MDB_TEXT)", of(AccessType::Text, 255), "TEXT(255)", kNoCase},
    {"Text without a size (MDB_TEXT)", of(AccessType::Text, 0), "TEXT(255)", kNoCase},
    {"Memo (MDB_MEMO)", of(AccessType::Memo), "LONGTEXT", "text COLLATE \"lab\".\"nocase\""},
    {"Replication ID (MDB_REPID)", of(AccessType::ReplicationId), "TEXT(38)",
     "varchar(38) COLLATE \"lab\".\"nocase\""},
    {"Decimal(10,2) (MDB_NUMERIC)", of(AccessType::Decimal, 0, 10, 2), "DECIMAL(10,2)",
     "numeric(10,2)"},
    {"Decimal(28,6) (MDB_NUMERIC)", of(AccessType::Decimal, 0, 28, 6), "DECIMAL(28,6)",
     "numeric(28,6)"},
    {"Decimal without precision (MDB_NUMERIC)", of(AccessType::Decimal), "DECIMAL(18,0)",
     "numeric(18,0)"},
    {"Binary (MDB_BINARY)", of(AccessType::Binary), "", ""},
    {"OLE object (MDB_OLE)", of(AccessType::OleObject), "", ""},
    {"Attachment (MDB_COMPLEX)", of(AccessType::Attachment), "", ""},
    {"an unknown code", AccessColumn{"c", 99, 0, 0, 0, false}, "", ""},
};

TEST(AccessTypeMapping, EachColumnTypeOfMdbtoolsBecomesItsDeclaredAndServerType) {
    const storage::ServerOwnTypes own{"\"lab\".\"nocase\"", "\"lab\".\"yesno\""};
    for (const TypeCase& c : kCases) {
        const CarriedType carried = carriedTypeOf(c.column);
        EXPECT_EQ(carried.supported, *c.declared != '\0') << c.what;
        EXPECT_EQ(carried.declaredType, c.declared) << c.what;
        EXPECT_FALSE(carried.accessName.empty()) << c.what;
        if (!carried.supported)
            continue;
        const Column column{"c", kindOfDeclaredType(carried.declaredType), carried.declaredType};
        EXPECT_EQ(serverTypeOf(column, own), c.serverType) << c.what;
    }
}

TEST(AccessTypeMapping, NamesTheTypesItCannotCarry) {
    EXPECT_EQ(carriedTypeOf(of(AccessType::OleObject)).accessName, "OLE object");
    EXPECT_EQ(carriedTypeOf(AccessColumn{"c", 99, 0, 0, 0, false}).accessName, "unknown type 99");
}

TEST(CurrencyText, WritesTheStoredTenThousandthsExactly) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {19955000, "1995.5000"},
        {0, "0.0000"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {-12345678, "-1234.5678"},
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto& [units, text] : cases)
        EXPECT_EQ(currencyText(units), text) << units;
}

TEST(WidenSingle, KeepsTheDecimalTheUserTyped) {
    EXPECT_EQ(widenSingle(0.1f), 0.1);
    EXPECT_EQ(widenSingle(2.5f), 2.5);
    EXPECT_EQ(widenSingle(-1234.56f), -1234.56);
    EXPECT_EQ(widenSingle(16777216.0f), 16777216.0);
    EXPECT_EQ(static_cast<float>(widenSingle(3.4028235e38f)), 3.4028235e38f);
}

} // namespace
