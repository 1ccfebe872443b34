// Stored values going back into statements: the literals that write them
// and the conditions that hold only while a record is still as it was read.
#include "db/StoredRecord.h"

#include <gtest/gtest.h>

namespace {

const StoredValue kNull{};

StoredValue text(const char* value) {
    return StoredValue::of(value);
}

TEST(StoredRecord, LiteralsWriteEachKindAsTheDialectReadsIt) {
    const struct {
        ValueKind kind;
        StoredValue value;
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
    for (const auto& c : cases)
        EXPECT_EQ(valueLiteral(c.kind, c.value), c.literal) << c.value.text;
}

TEST(StoredRecord, ConditionsHoldOnlyWhileTheValueIsAsRead) {
    const struct {
        const char* name;
        ValueKind kind;
        StoredValue value;
        const char* condition;
    } cases[] = {
        {"Strain", ValueKind::Text, text("DH5alpha"), "StrComp(Strain, 'DH5alpha', 0) = 0"},
        {"Strain", ValueKind::Text, text(""), "StrComp(Strain, '', 0) = 0"},
        {"Strain", ValueKind::Text, kNull, "Strain IS NULL"},
        {"Two words", ValueKind::Text, text("x"), "StrComp([Two words], 'x', 0) = 0"},
        {"Date", ValueKind::Date, text("2003-05-17 00:00:00"), "[Date] = #2003-05-17 00:00:00#"},
        {"Copies", ValueKind::Number, text("12"), "Copies = 12"},
        {"Done", ValueKind::YesNo, text("1"), "Done <> 0"},
        {"Done", ValueKind::YesNo, text("0"), "Done = 0"},
        {"Done", ValueKind::YesNo, kNull, "Done IS NULL"},
        {"Picture", ValueKind::Other, text("x"), ""},
        {"Copies", ValueKind::Number, text("twelve"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unchangedCondition(c.name, c.kind, c.value), c.condition) << c.name;

    const StoredRecord record{{"Index_ID", "Rack", "Picture", "Comments"},
                              {ValueKind::Text, ValueKind::Text, ValueKind::Other, ValueKind::Text},
                              {text("1_A_1"), text("1"), text("x"), kNull}};
    EXPECT_EQ(recordUnchanged(record), "StrComp(Index_ID, '1_A_1', 0) = 0 AND "
                                       "StrComp(Rack, '1', 0) = 0 AND Comments IS NULL");
}

} // namespace
