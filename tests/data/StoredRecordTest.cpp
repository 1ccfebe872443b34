// Stored values going back into statements: the literals that write them
// and the conditions that hold only while a record is still as it was read.
#include "db/StoredRecord.h"

#include <gtest/gtest.h>

namespace {

// A null input: for Text and Date it must give "NULL", and for Other it must give no literal at
// all.
const StoredValue kNull{};

// Keeps each row of the case table short; every non-null input goes in as stored text.
StoredValue text(const char* value) {
    return StoredValue::of(value);
}

TEST(StoredRecord, LiteralsWriteEachKindAsTheDialectReadsIt) {
    const struct {
        ValueKind kind;
        StoredValue value;
        // std::nullopt means valueLiteral must refuse the value, as it does for "17.05.2003" as a
        // Date or "1 OR 1=1" as a Number, rather than write something into the statement.
        std::optional<std::string> literal;
    } cases[] = {
        {ValueKind::Text, text("DH5alpha"), "'DH5alpha'"},
        {ValueKind::Text, text("don't"), "'don''t'"},
        {ValueKind::Text, text(""), "''"},
        {ValueKind::Text, kNull, "NULL"},
        {ValueKind::Date, text("2003-05-17 14:30:00"), "#2003-05-17 14:30:00#"},
        {ValueKind::Date, text("2003-05-17T14:30:00"), "#2003-05-17 14:30:00#"},
        {ValueKind::Date, text("2003-05-17 14:30:00.250"), "#2003-05-17 14:30:00#"},
        {ValueKind::Date, text("2003-05-17"), "#2003-05-17#"},
        {ValueKind::Date, text("17.05.2003"), std::nullopt},
        {ValueKind::Date, text("2003-05-17#1"), std::nullopt},
        {ValueKind::Date, kNull, "NULL"},
        {ValueKind::Number, text("12"), "12"},
        {ValueKind::Number, text("-0.5"), "-0.5"},
        {ValueKind::Number, text("1.5E-3"), "1.5E-3"},
        {ValueKind::Number, text("12.0000"), "12.0000"},
        {ValueKind::Number, text("1 OR 1=1"), std::nullopt},
        {ValueKind::Number, text(""), std::nullopt},
        {ValueKind::YesNo, text("1"), "True"},
        {ValueKind::YesNo, text("-1"), "True"},
        {ValueKind::YesNo, text("true"), "True"},
        {ValueKind::YesNo, text("0"), "False"},
        {ValueKind::YesNo, text("false"), "False"},
        {ValueKind::YesNo, text("maybe"), std::nullopt},
        {ValueKind::Other, text("0xFF"), std::nullopt},
        {ValueKind::Other, kNull, std::nullopt},
    };
    // The stored text is streamed because the table rows have no names, so a failing row is found
    // by its input, e.g. "don't", which must come out as 'don''t'.
    for (const auto& c : cases)
        EXPECT_EQ(valueLiteral(c.kind, c.value), c.literal) << c.value.text;
}

} // namespace
