// Comparing and merging a record's fields; see Merge.h.
#include "edit/Merge.h"

namespace {

MergeChange changeOf(bool here, bool there, bool alike) {
    if (here && there)
        return alike ? MergeChange::Alike : MergeChange::Both;
    if (here)
        return MergeChange::Here;
    return there ? MergeChange::There : MergeChange::None;
}

std::string textAt(const std::vector<std::string>& texts, size_t c) {
    return c < texts.size() ? texts[c] : std::string();
}

} // namespace

std::vector<MergeField> compareFields(const std::vector<std::string>& names,
                                      const LoadedRecord& loaded, const LoadedRecord& now,
                                      const std::vector<std::string>& typed, int dateColumn) {
    const std::vector<std::string> loadedValues = storedValues(loaded, dateColumn);
    const std::vector<std::string> nowValues = storedValues(now, dateColumn);
    std::vector<MergeField> fields;
    for (size_t c = 0; c < names.size(); ++c) {
        MergeField field;
        field.name = names[c];
        field.loaded = textAt(loadedValues, c);
        field.now = textAt(nowValues, c);
        field.typed = textAt(typed, c);
        // Typed against the shown text; the stored values against each other,
        // so that another bench's new time of day counts as a change.
        const bool here = field.typed != textAt(loaded.texts, c);
        const bool there = field.now != field.loaded;
        field.change = changeOf(here, there, field.typed == textAt(now.texts, c));
        fields.push_back(field);
    }
    return fields;
}

bool everyFieldPicked(const std::vector<MergeField>& fields, const std::vector<Pick>& picks) {
    for (size_t c = 1; c < fields.size(); ++c) {
        if (fields[c].change == MergeChange::Both && (c >= picks.size() || picks[c] == Pick::None))
            return false;
    }
    return true;
}

std::vector<std::string> mergedRow(const std::vector<MergeField>& fields,
                                   const std::vector<Pick>& picks, const LoadedRecord& now) {
    std::vector<std::string> row;
    for (size_t c = 0; c < fields.size(); ++c) {
        const MergeField& field = fields[c];
        const Pick pick = c < picks.size() ? picks[c] : Pick::None;
        const bool mine = c > 0 && (field.change == MergeChange::Here ||
                                    (field.change == MergeChange::Both && pick == Pick::Mine));
        // The shown text of theirs: a date without the time of day, which
        // the save puts back while the date is unchanged.
        row.push_back(mine ? field.typed : textAt(now.texts, c));
    }
    return row;
}
