// What a bench decides when the record it saves or deletes was changed on
// another bench since it loaded it: the fields side by side (as loaded here,
// as stored now, as typed here), how each changed, and the merged record.
// A field changed on one side only merges by itself; a field changed on
// both sides, differently, waits for the user's pick.  Pure: the conflict
// window shows it, the save writes what it gives.
#pragma once

#include "edit/LoadedRecord.h"

#include <string>
#include <vector>

// How one field changed since this bench loaded the record.
enum class MergeChange {
    None,  // as loaded, here and in the database
    Here,  // typed here only: the typed text is kept
    There, // changed on another bench only: theirs is taken
    Alike, // changed on both sides to the same text
    Both,  // changed on both sides differently: the user picks
};

struct MergeField {
    std::string name;
    std::string loaded; // as loaded here (the Dates_ID with its time of day)
    std::string now;    // as the database holds it now (the same)
    std::string typed;  // as the edit row holds it
    MergeChange change = MergeChange::None;
};

// The side a field changed on both sides takes.
enum class Pick { None, Mine, Theirs };

// The fields of the record in column order (column 0, the key, included: it
// follows the place and is never picked).  `typed` is the edit row;
// `dateColumn` the index of Dates_ID (-1: none), whose time of day counts as
// part of its value.
std::vector<MergeField> compareFields(const std::vector<std::string>& names,
                                      const LoadedRecord& loaded, const LoadedRecord& now,
                                      const std::vector<std::string>& typed, int dateColumn);

// True when every field changed on both sides has a pick in `picks` (one per
// field; missing ones count as None).
bool everyFieldPicked(const std::vector<MergeField>& fields, const std::vector<Pick>& picks);

// The merged edit row: the key as the record has it now (the save finds it
// there), then each field by its change: typed here, theirs, or for a field
// changed on both sides the picked one.  The Dates_ID cell holds the date
// alone, as the edit row shows it; saved while the record now in the
// database counts as loaded, a date taken from it keeps its time of day.
std::vector<std::string> mergedRow(const std::vector<MergeField>& fields,
                                   const std::vector<Pick>& picks, const LoadedRecord& now);

// Where the record the user saves or deletes stands now.
enum class ConflictKind {
    Changed, // at its place, with values this bench did not load
    Moved,   // at another place (another bench changed its key)
};

// What the user is asked to decide on: a save's fields (mine, theirs,
// merged) or a delete's (only loaded and now).
enum class ConflictMode { Save, Delete };

struct ConflictView {
    ConflictMode mode = ConflictMode::Save;
    ConflictKind kind = ConflictKind::Changed;
    std::string loadedKey; // the key this bench loaded the record under
    std::string nowKey;    // where the record is now
    std::vector<MergeField> fields;
};

enum class ConflictAction {
    Back,       // back to editing: nothing is written, the edit row stays
    Write,      // save the merged record, or delete the record as it is now
    TakeTheirs, // load the record as it is now into the edit row
};

struct ConflictAnswer {
    ConflictAction action = ConflictAction::Back;
    std::vector<Pick> picks; // one per field (Write of a save)
};
