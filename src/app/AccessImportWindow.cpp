// Bringing an Access file over, the window side; see AccessImportWindow.h.
#include "app/AccessImportWindow.h"

#include "app/ApplicationState.h"
#include "app/Dialogs.h"
#include "app/ProgressWindow.h"
#include "widgets/MenuText.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Return_Button.H>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <limits.h>

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 360;
constexpr int kMargin = 10;
constexpr int kLabelWidth = 110;
constexpr int kRowHeight = 25;
const char* const kPlaceLabels[3] = {"Rack:", "Box:", "Position:"};

std::string fileName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string records(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

Fl_Choice* chooser(int y, const char* label) {
    auto* choice = new Fl_Choice(kMargin + kLabelWidth, y, kWidth - 2 * kMargin - kLabelWidth,
                                 kRowHeight, label);
    return choice;
}

std::string programPath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// The name of a file that stands beside `path` while a replacement for it
// is written: the new copy takes the place of the old one only when whole.
std::string replacementPath(const std::string& path) {
    return folderOf(path) + "/." + fileName(path) + ".new-" + std::to_string(getpid());
}

// Where the copy goes when the Access file's folder cannot be written: the
// user's data folder, when the user agrees to it.  Empty: declined.
std::string copyPathOutside(const std::string& copyPath) {
    const std::string folder = fallbackCopyFolder();
    if (folder.empty()) {
        showError("The folder " + folderOf(copyPath) +
                  " cannot be written, so the Access file cannot be brought over beside it.");
        return "";
    }
    const int answer = askChoiceDialog("The folder " + folderOf(copyPath) +
                                           " cannot be written.\nBring the Access file over into " +
                                           folder + " instead?",
                                       "Cancel", "Bring it there", nullptr);
    if (answer != 1)
        return "";
    const std::string failure = makeFolders(folder);
    if (!failure.empty()) {
        showError("The folder for the copy cannot be made:\n" + failure);
        return "";
    }
    return folder + "/" + fileName(copyPath);
}

// Another name for the copy, from a file chooser.  Empty: cancelled.
std::string otherCopyPath(const std::string& copyPath) {
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
    chooser.title("Bring the Access file over into");
    chooser.filter("Rackbook database (*.mdb)\t*.mdb");
    chooser.directory(folderOf(copyPath).c_str());
    chooser.preset_file(fileName(copyPath).c_str());
    if (chooser.show() != 0 || chooser.filename() == nullptr)
        return "";
    return chooser.filename();
}

// Where the copy is to go, and what to do there.
struct CopyPlan {
    enum class Kind { Declined, OpenExisting, Write, Replace };
    Kind kind = Kind::Declined;
    std::string path;
};

CopyPlan planCopy(const std::string& accessPath) {
    std::string path = copyPathFor(accessPath);
    if (!folderWritable(folderOf(path))) {
        path = copyPathOutside(path);
        if (path.empty())
            return {};
    }
    if (access(path.c_str(), F_OK) != 0)
        return {CopyPlan::Kind::Write, path};
    switch (askChoiceDialog(path + " already exists: an earlier copy of " + fileName(accessPath) +
                                ", perhaps.\nOpen it, replace it with a new copy, or bring the "
                                "Access file over under another name?",
                            "Another name...", "Open it", "Replace it")) {
    case 1:
        return {CopyPlan::Kind::OpenExisting, path};
    case 2:
        return {CopyPlan::Kind::Replace, path};
    default: {
        const std::string other = otherCopyPath(path);
        if (other.empty())
            return {};
        return {CopyPlan::Kind::Write, other};
    }
    }
}

// The tables of the Access file, from the tool's listing; nothing after
// the alert of a failure.
std::optional<std::vector<AccessTableInfo>> listTables(const std::string& tool,
                                                       const std::string& accessPath) {
    std::string listing;
    const ToolOutcome outcome = runToolAndWait(tool, {"import-mdb", accessPath, "--list"}, listing);
    if (!outcome.succeeded) {
        showError("The Access file cannot be read:\n" + outcome.message);
        return std::nullopt;
    }
    std::vector<AccessTableInfo> tables = parseTableListing(listing);
    if (tables.empty()) {
        showError(accessPath + " is a Microsoft Access file without tables: there is nothing "
                               "to bring over.");
        return std::nullopt;
    }
    return tables;
}

// Runs the import with its progress window; true when the copy is complete.
bool runImport(const std::string& tool, const std::vector<std::string>& arguments,
               const std::string& accessPath) {
    ProgressWindow progress(*appState.mainWindow, "Bringing " + fileName(accessPath) + " over",
                            Cancelling::Allowed);
    progress.setText("Reading " + fileName(accessPath));
    ImportRun run(tool, arguments);
    while (!run.finished()) {
        if (const auto step = run.poll(50)) {
            progress.setFraction(step->total == 0 ? 1.0
                                                  : static_cast<double>(step->done) /
                                                        static_cast<double>(step->total));
            progress.setText((step->table.empty() ? std::string("All tables") : step->table) +
                             ": " + std::to_string(step->done) + " of " + records(step->total));
        }
        if (progress.cancelled()) {
            run.stop();
            return false;
        }
    }
    progress.close();
    std::cout << run.output() << std::flush;
    if (!run.outcome().succeeded)
        showError("The Access file was not brought over:\n" + run.outcome().message);
    return run.outcome().succeeded;
}

} // namespace

std::string questionText(const std::string& accessPath, const std::string& copyPath,
                         const std::vector<AccessTableInfo>& tables) {
    std::uint64_t total = 0;
    for (const AccessTableInfo& table : tables)
        total += table.records;
    return fileName(accessPath) + " is a Microsoft Access file with " +
           std::to_string(tables.size()) + (tables.size() == 1 ? " table" : " tables") + " and " +
           records(total) +
           ".\nRackbook keeps its records in a database of its own. Bring the file over, every "
           "table, into\n" +
           copyPath + "?\nThe Access file itself is only read.";
}

ImportQuestionWindow::ImportQuestionWindow(const std::string& accessPath,
                                           const std::string& copyPath,
                                           std::vector<AccessTableInfo> tables)
    : SecondaryWindow(kWidth, kHeight, "Bring an Access file over", Modality::Modal),
      tables_(std::move(tables)) {
    const int inner = kWidth - 2 * kMargin;
    foundLabel_ = literalLabel(questionText(accessPath, copyPath, tables_));
    found_ = new Fl_Box(kMargin, kMargin, inner, 104, foundLabel_.c_str());
    found_->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);

    table_ = chooser(124, "Stock table:");
    for (const AccessTableInfo& table : tables_)
        addMenuValue(*table_, table.name + " (" + records(table.records) + ")");
    table_->value(static_cast<int>(defaultStockTable(tables_).value_or(0)));
    table_->callback(onTableChosen, this);

    layoutNote_ = new Fl_Box(kMargin, 156, inner, 20);
    layoutNote_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    for (int i = 0; i < 3; ++i)
        places_[i] = chooser(180 + i * (kRowHeight + 4), kPlaceLabels[i]);
    date_ = chooser(180 + 3 * (kRowHeight + 4), "Date:");

    auto* decline = new Fl_Button(kWidth - kMargin - 250, kHeight - kMargin - kRowHeight, 110,
                                  kRowHeight, "Not now");
    decline->callback(onDecline, this);
    auto* accept = new Fl_Return_Button(kWidth - kMargin - 130, kHeight - kMargin - kRowHeight, 130,
                                        kRowHeight, "Bring it over");
    accept->callback(onAccept, this);
    end();
    showLayoutOf(static_cast<std::size_t>(table_->value()));
}

const AccessTableInfo& ImportQuestionWindow::chosenTable() const {
    return tables_.at(static_cast<std::size_t>(table_->value() < 0 ? 0 : table_->value()));
}

void ImportQuestionWindow::showLayoutOf(std::size_t index) {
    const AccessTableInfo& table = tables_.at(index);
    placeColumns_.clear();
    dateColumns_.clear();
    for (Fl_Choice* choice : {places_[0], places_[1], places_[2], date_})
        choice->clear();
    addMenuValue(*date_, "(none: an empty date)");
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].canPlace) {
            placeColumns_.push_back(i);
            for (Fl_Choice* place : places_)
                addMenuValue(*place, table.columns[i].name);
        }
        if (table.columns[i].isDate) {
            dateColumns_.push_back(i);
            addMenuValue(*date_, table.columns[i].name);
        }
    }
    // Last, each place's own new column, for a table short of columns.
    placeColumns_.push_back(kNewPlaceColumn);
    for (int i = 0; i < 3; ++i)
        addMenuValue(*places_[i], std::string("(a new empty column ") + kPlaceNames[i] + ")");

    const StockLayoutChoice layout = defaultLayout(table);
    auto entryOf = [](const std::vector<std::size_t>& columns, std::size_t column) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == column)
                return static_cast<int>(i);
        return -1;
    };
    for (int i = 0; i < 3; ++i)
        places_[i]->value(entryOf(placeColumns_, layout.places[i]));
    date_->value(layout.date ? entryOf(dateColumns_, *layout.date) + 1 : 0);

    const bool choose = !table.stockLayout;
    for (Fl_Choice* choice : {places_[0], places_[1], places_[2], date_}) {
        if (choose)
            choice->activate();
        else
            choice->deactivate();
    }
    layoutNote_->label(choose ? "The columns that give each record's place and its date:"
                              : "It is laid out as StockTable already.");
    redraw();
}

std::optional<ImportAnswer> ImportQuestionWindow::currentAnswer() const {
    ImportAnswer answer;
    answer.table = static_cast<std::size_t>(table_->value() < 0 ? 0 : table_->value());
    if (chosenTable().stockLayout)
        return answer;
    StockLayoutChoice layout;
    for (int i = 0; i < 3; ++i) {
        const int entry = places_[i]->value();
        if (entry < 0 || static_cast<std::size_t>(entry) >= placeColumns_.size())
            return std::nullopt;
        layout.places[i] = placeColumns_[static_cast<std::size_t>(entry)];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < i; ++j)
            if (layout.places[i] == layout.places[j] && layout.places[i] != kNewPlaceColumn)
                return std::nullopt;
    const int date = date_->value();
    if (date > 0 && static_cast<std::size_t>(date) <= dateColumns_.size())
        layout.date = dateColumns_[static_cast<std::size_t>(date - 1)];
    answer.layout = layout;
    return answer;
}

std::optional<ImportAnswer> ImportQuestionWindow::ask(const Fl_Window& owner) {
    answer_.reset();
    showOver(owner);
    while (shown())
        Fl::wait();
    return answer_;
}

void ImportQuestionWindow::onTableChosen(Fl_Widget*, void* window) {
    auto* self = static_cast<ImportQuestionWindow*>(window);
    self->showLayoutOf(static_cast<std::size_t>(self->table_->value()));
}

void ImportQuestionWindow::onAccept(Fl_Widget*, void* window) {
    auto* self = static_cast<ImportQuestionWindow*>(window);
    const std::optional<ImportAnswer> answer = self->currentAnswer();
    if (!answer) {
        showError("Choose a different column for each of Rack, Box and Position.");
        return;
    }
    self->answer_ = answer;
    self->close();
}

void ImportQuestionWindow::onDecline(Fl_Widget*, void* window) {
    static_cast<ImportQuestionWindow*>(window)->close();
}

std::optional<std::string> bringAccessFileOver(const std::string& accessPath) {
    const std::string tool = findDatabaseTool(programPath());
    if (tool.empty()) {
        showError(accessPath +
                  " is a Microsoft Access file. Rackbook brings such a file over with its "
                  "database tool, rackbook-db, which is neither beside the program nor on "
                  "the PATH: install the rackbook-db package.");
        return std::nullopt;
    }
    const CopyPlan plan = planCopy(accessPath);
    if (plan.kind == CopyPlan::Kind::Declined)
        return std::nullopt;
    if (plan.kind == CopyPlan::Kind::OpenExisting)
        return plan.path;

    const std::optional<std::vector<AccessTableInfo>> tables = listTables(tool, accessPath);
    if (!tables)
        return std::nullopt;
    ImportQuestionWindow question(accessPath, plan.path, *tables);
    const std::optional<ImportAnswer> answer = question.ask(*appState.mainWindow);
    if (!answer)
        return std::nullopt;

    const bool replace = plan.kind == CopyPlan::Kind::Replace;
    const std::string target = replace ? replacementPath(plan.path) : plan.path;
    if (!runImport(tool,
                   importArguments(accessPath, target, (*tables)[answer->table], answer->layout),
                   accessPath))
        return std::nullopt;
    if (replace && std::rename(target.c_str(), plan.path.c_str()) != 0) {
        std::remove(target.c_str());
        showError("The new copy cannot take the place of " + plan.path + ".");
        return std::nullopt;
    }
    return plan.path;
}
