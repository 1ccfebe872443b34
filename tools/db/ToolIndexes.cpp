// The tool's indexes on StockTable: which to make, and making and dropping them.
#include "db/ToolIndexes.h"

#include "ToolError.h"

#include <algorithm>
#include <cctype>

namespace rackbook {

// Every name that indexName builds starts with this, and isToolIndexName goes by it alone, so
// dropToolIndexes drops any index of the table whose name begins with it.
const char* const kToolIndexPrefix = "rackbook_";

namespace {

// A server takes names of at most this many bytes.
constexpr std::size_t kLongestName = 63;

// An empty name, a leading digit or any character other than a letter, digit or underscore fails:
// "Box_2" passes, while "2Box" and "Rack No" do not.
bool isPlainIdentifier(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// A name never starts with a digit, so a column's position cannot take
// another column's name.
std::string indexName(const Column& column, std::size_t position) {
    std::string name = kToolIndexPrefix + column.name;
    // The length counts the nine-byte prefix, so a plain name of up to 54 bytes is kept: "Rack"
    // gives "rackbook_Rack".
    if (isPlainIdentifier(column.name) && name.size() <= kLongestName)
        return name;
    // Otherwise the position is used: a column 12 named "Freezer No" gives "rackbook_12".
    return kToolIndexPrefix + std::to_string(position);
}

bool holdsText(const Column& column) {
    return column.kind == ColumnKind::Text || column.kind == ColumnKind::Memo;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& each) { return sameName(each, name); });
}

std::string describeVariants(const std::vector<std::vector<std::string>>& groups) {
    // Enough to find them; the rest are counted.
    constexpr std::size_t kShown = 10;
    std::string text;
    // Only the first ten groups are shown, each in full, so 13 groups end in "; and 3 more
    // groups".
    for (std::size_t g = 0; g < groups.size() && g < kShown; ++g) {
        text += g ? "; " : "";
        for (std::size_t v = 0; v < groups[g].size(); ++v)
            text += (v ? ", " : "") + std::string("\"") + groups[g][v] + "\"";
    }
    if (groups.size() > kShown)
        text += "; and " + std::to_string(groups.size() - kShown) + " more groups";
    return text;
}

} // namespace

bool isToolIndexName(const std::string& name) {
    const std::string prefix = kToolIndexPrefix;
    // A name equal to the prefix alone does not count, and the prefix is matched by sameName.
    return name.size() > prefix.size() && sameName(name.substr(0, prefix.size()), prefix);
}

std::vector<ToolIndex> plannedIndexes(const std::vector<Column>& columns, bool keyIsCaseBlind) {
    std::vector<ToolIndex> planned;
    if (columns.empty())
        return planned;
    // Column 0 is taken as the key, and its index is planned first, so addToolIndexes checks case
    // variants before it creates anything.
    if (!keyIsCaseBlind && holdsText(columns[0]))
        planned.push_back({indexName(columns[0], 0), columns[0], true});
    // The program's selectors show the columns after the key, up to Dates_ID
    // and at most kSelectorColumns of them.
    const int date = findColumn(columns, kDateColumn);
    // With Dates_ID at position 5 the selector columns are 1 to 4. With no Dates_ID and 20
    // columns, or with Dates_ID at 12, they are 1 to 8.
    const std::size_t selectorsEnd = std::min<std::size_t>(
        kSelectorColumns + 1, date < 0 ? columns.size() : static_cast<std::size_t>(date));
    for (std::size_t i = 1; i < selectorsEnd; ++i)
        planned.push_back({indexName(columns[i], i), columns[i], false});
    if (date >= 0)
        planned.push_back({indexName(columns[date], date), columns[date], false});
    return planned;
}

IndexReport addToolIndexes(Store& store, const std::string& table, CaseVariantKeys variants) {
    const std::vector<Column> columns = store.readColumns(table);
    const bool keyIsCaseBlind =
        columns.empty() || store.hasCaseBlindUniqueIndex(table, columns[0].name);
    const std::vector<std::string> existing = store.indexNames(table);
    IndexReport report;
    for (const ToolIndex& index : plannedIndexes(columns, keyIsCaseBlind)) {
        // An index already present is reported and left as it is.
        if (contains(existing, index.name)) {
            report.present.push_back(index.name);
            continue;
        }
        if (index.unique) {
            const auto groups = store.caseVariants(table, index.column.name);
            if (!groups.empty()) {
                if (variants == CaseVariantKeys::Skip) {
                    report.skippedKey = index.name;
                    continue;
                }
                // The unique key is always planned first, so this throw comes before any
                // createIndex of this call and the table is left unchanged.
                throw ToolError(store.name() + ": " + table +
                                " holds keys that differ only in case (" +
                                describeVariants(groups) +
                                "); the program takes each group for one "
                                "record. Rename all but one of each group and run the command "
                                "again; nothing was changed");
            }
        }
        store.createIndex(table, index.name, index.column, index.unique);
        report.made.push_back(index.name);
    }
    // countRows is reached only when something was made, so statistics need both a new index and
    // at least kStatisticsMinimumRecords rows.
    if (!report.made.empty() && store.countRows(table) >= kStatisticsMinimumRecords) {
        store.updateStatistics(table);
        report.statistics = true;
    }
    return report;
}

std::vector<std::string> dropToolIndexes(Store& store, const std::string& table) {
    std::vector<std::string> dropped;
    for (const std::string& name : store.indexNames(table)) {
        if (!isToolIndexName(name))
            continue;
        store.dropIndex(table, name);
        dropped.push_back(name);
    }
    // Sorted so that the result does not depend on the order in which the store lists its indexes.
    std::sort(dropped.begin(), dropped.end());
    return dropped;
}

} // namespace rackbook
