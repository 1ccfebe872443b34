// Result sets held in memory: the catalog functions' rows.
#include "ResultSet.h"

#include "NumberText.h"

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
    return rackbook::storage::leadingDouble(v.text).value_or(0.0);
}

std::string_view RowsResultSet::text(int col) const {
    const Value& v = value(col);
    if (v.kind == ValueKind::Integer) {
        scratch_ = std::to_string(v.integer);
        return scratch_;
    }
    return v.text;
}

void applyResultTypes(std::vector<ColumnInfo>& columns, const StatementTypes& types) {
    const std::vector<ResultColumnType>& items = types.columns;
    if (items.empty())
        return;
    // Items before the first * stand at their place, those after the last *
    // at theirs counted from the end; a * gives what the engine describes.
    std::size_t head = 0;
    while (head < items.size() && !items[head].star)
        ++head;
    std::size_t tail = 0;
    while (tail < items.size() - head && !items[items.size() - 1 - tail].star)
        ++tail;
    if (head == items.size() && items.size() != columns.size())
        return;
    auto apply = [](ColumnInfo& column, const ResultColumnType& item) {
        // A column of a table keeps its declaration (a TEXT's size too); a
        // server's numeric(19,4) of a CURRENCY column reads as a Currency.
        if (!item.type.known() ||
            (!column.baseColumnName.empty() && item.type.type != functions::AccessType::Currency))
            return;
        column.type = typeFromAccessType(item.type);
    };
    for (std::size_t i = 0; i < head && i < columns.size(); ++i)
        apply(columns[i], items[i]);
    for (std::size_t i = 0; i < tail && i < columns.size() && head < items.size(); ++i)
        apply(columns[columns.size() - 1 - i], items[items.size() - 1 - i]);
}

} // namespace mdblite
