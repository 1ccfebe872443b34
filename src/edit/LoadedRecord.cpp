// The stored values of a loaded record; see LoadedRecord.h.
#include "edit/LoadedRecord.h"

std::vector<std::string> storedValues(const LoadedRecord& record, int dateColumn) {
    std::vector<std::string> values = record.texts;
    if (dateColumn >= 0 && dateColumn < static_cast<int>(values.size()) &&
        !values[dateColumn].empty())
        values[dateColumn] += record.timeOfDay;
    return values;
}
