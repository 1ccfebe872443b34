// Result sets held in memory: the catalog functions' rows.
#include "ResultSet.h"

#include <cstdlib>

namespace mdblite {

StepResult RowsResultSet::next(Diagnostics&) {
    if (!started_) {
        started_ = true;
        current_ = 0;
    } else if (current_ < rows_.size()) {
        ++current_;
    }
    return current_ < rows_.size() ? StepResult::Row : StepResult::End;
}

ValueKind RowsResultSet::kind(int col) const {
    return value(col).kind;
}

std::int64_t RowsResultSet::integer(int col) const {
    const Value& v = value(col);
    if (v.kind == ValueKind::Integer)
        return v.integer;
    return std::strtoll(v.text.c_str(), nullptr, 10);
}

double RowsResultSet::real(int col) const {
    const Value& v = value(col);
    if (v.kind == ValueKind::Integer)
        return static_cast<double>(v.integer);
    return std::strtod(v.text.c_str(), nullptr);
}

std::string_view RowsResultSet::text(int col) const {
    const Value& v = value(col);
    if (v.kind == ValueKind::Integer) {
        scratch_ = std::to_string(v.integer);
        return scratch_;
    }
    return v.text;
}

} // namespace mdblite
