// What the labels window prints, the data step: for each record its key,
// its first describing column (the first after the place columns that is
// not Dates_ID) and its date, gathered from the records the result list
// holds, or read through ODBC for a box, a rack or keys typed in; and a
// box's records with its grid (kept or inferred, as the box map shows it)
// for a box sheet.  Each read opens its own connection and releases it
// before it returns.
#pragma once

#include "db/DbConnection.h"

#include "BoxGrid.h"

#include <string>
#include <vector>

// One label's texts.
struct LabelLine {
    std::string key;
    std::string describing; // may be empty
    std::string date;       // YYYY-MM-DD, or empty
};

// Where a label's texts stand in a record: -1 when the table has no such
// column.
struct LabelColumnsAt {
    int describing = -1;
    int date = -1;
};
LabelColumnsAt labelColumnsAt(const std::vector<std::string>& columnNames);

// The labels of records held as the result table holds them (every column
// as text, the date cut to its day), in their order.
std::vector<LabelLine> labelLinesOf(const std::vector<std::vector<std::string>>& records,
                                    const std::vector<std::string>& columnNames);

struct LabelRead {
    bool read = false;
    std::vector<LabelLine> lines;
    std::vector<std::string> missingKeys; // keys typed in that no record holds
    Alert alert;
};

// The records of box `box` of rack `rack` (an empty box: every box of the
// rack, in natural order), each box's in grid order, row by row, those
// outside its grid after them.
LabelRead readLabelsOfPlace(const std::string& path, const std::vector<std::string>& columnNames,
                            const std::string& rack, const std::string& box);

// The records holding the keys `keys`, in that order, a key compared as
// the database compares the key column; the keys no record holds are
// listed apart.
LabelRead readLabelsOfKeys(const std::string& path, const std::vector<std::string>& columnNames,
                           const std::vector<std::string>& keys);

struct SheetLine {
    std::string key;
    std::string position;
    std::string describing;
};

struct BoxSheetRead {
    bool read = false;
    std::string rack; // as the records spell them
    std::string box;
    rackbook::grids::Grid grid; // as the box map shows the box
    std::vector<SheetLine> records;
    Alert alert;
};

// Box `box` of rack `rack` for its sheet.
BoxSheetRead readBoxSheetData(const std::string& path, const std::vector<std::string>& columnNames,
                              const std::string& rack, const std::string& box);
