// The records that the change history of StockTable keeps, as the program
// and the database tool both read them: a file's triggers write SQL literals,
// a column's name and its value by turns ('Index_ID','1_A_1','Rack',NULL,
// ...), a server's write a flat JSON object.  Reading either into fields,
// and the fields a change changed from the record before it to the record
// after it.  Pure functions; what a reader does with a record it cannot read
// (skip it, or stop with an error) is its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rackbook::storage {

// One value of a kept record.
struct KeptValue {
    enum class Type { Null, Text, Number, Boolean };
    Type type = Type::Null;
    std::string text; // a text's characters; a number or true/false as written
    bool operator==(const KeptValue& other) const {
        return type == other.type && text == other.text;
    }
};

// A kept record's fields in the order it keeps them.
using KeptFields = std::vector<std::pair<std::string, KeptValue>>;

// What reading a kept record found: its fields, or nothing and the offset
// (from 0) of the character where the text stopped being a kept record.
struct KeptRecordReading {
    std::optional<KeptFields> fields;
    std::size_t stoppedAt = 0;
};

// Reads a kept record: a JSON object when it begins with '{' (blanks allowed
// between its parts), SQL literals by turns otherwise (no blanks; a blob,
// X'00ff', is read as the text of its hex digits).
KeptRecordReading readKeptRecord(const std::string& record);

// True when `record` is a server's form, a JSON object.
bool isJsonRecord(const std::string& record);

// The value of field `name`; null when the record lacks it.
const KeptValue* findField(const KeptFields& fields, const std::string& name);

// A field a change changed: before and after (nullopt for the side an
// INSERT or a DELETE lacks, or a field the other side lacks).
struct FieldChange {
    std::string name;
    std::optional<KeptValue> before;
    std::optional<KeptValue> after;
};

// The fields that differ from `before` to `after`, in the record's order:
// every field of the record after (then those only the record before has)
// when both are given; every field that is not NULL of the one given (an
// added or a deleted record); nothing when neither is.
std::vector<FieldChange> changedFields(const std::optional<KeptFields>& before,
                                       const std::optional<KeptFields>& after);

// A kept text as a file keeps it: a server writes a timestamp in JSON as
// 2024-05-01T10:00:00 (fractions may follow), a file as 2024-05-01 10:00:00;
// any text that does not begin with that shape is returned as it is.
std::string asStoredDateText(std::string text);

} // namespace rackbook::storage
