// Selector population: "*" and the distinct values of each captioned column,
// then the earliest and latest Dates_ID into the date range fields, all in
// one connection.
#include "db/Selectors.h"

#include "app/ApplicationState.h"
#include "db/DateRange.h"
#include "db/DbConnection.h"
#include "db/MenuText.h"
#include "db/ResultColumns.h"
#include "db/ShowError.h"
#include "db/Statements.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Output.H>

#include <string>

namespace {

// Done: the selector holds every value.  Failed: the alert has been shown
// (while the connection is still open, as the user reads it before the
// release) or, when the diagnostics could not be read, nothing is shown.
// Incomplete: the values stopped early on an error; the selector holds the
// ones read, and the alert is the caller's to show after the release.
enum class Outcome { Done, Failed, Incomplete };

std::string incompleteValues(const std::string& column) {
    return "Error SQLFetch()\nin SELECT DISTINCT\nThe list of " + column +
           " values is incomplete: it offers only\nthe values read before the error";
}

// Fills selector k from its column.
Outcome fillSelector(DbConnection& connection, int k) {
    Fl_Choice& selector = *appState.selectors[k];
    const std::string statementText =
        selectDistinctStatement(appState.selectorCaptions[k]->value());
    selector.clear();
    selector.add("*");

    SQLHSTMT statement = connection.statement();
    const SQLRETURN executed = executeStatement(statement, statementText);
    if (executed == SQL_ERROR && !writeStatementDiagnostics(statement))
        return Outcome::Failed;
    if (!succeeded(executed)) {
        showError("Error SQLExecDirect()\nin SELECT DISTINCT");
        return Outcome::Failed;
    }
    const int columns = resultColumnCount(statement);
    if (columns == 0) {
        showError("Error in the SELECT DISTINCT quary\n");
        return Outcome::Failed;
    }
    FetchResult fetched = FetchResult::End;
    {
        ResultColumns result(connection, columns);
        while ((fetched = result.fetch()) == FetchResult::Row) {
            for (int i = 0; i < result.count(); ++i) {
                if (!result.isNull(i))
                    addMenuValue(selector, result.text(i));
            }
        }
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    selector.value(0);
    if (fetched == FetchResult::Failed)
        return Outcome::Incomplete;
    Fl::check();
    return Outcome::Done;
}

} // namespace

void set_selectors(const std::string& path) {
    std::optional<DbConnection> connection = openConnection(path, kLabelSelectors);
    if (!connection)
        return;
    for (int k = 0; k < kSelectorCount; ++k) {
        const std::string caption = appState.selectorCaptions[k]->value();
        if (caption == "None")
            break;
        const Outcome outcome = fillSelector(*connection, k);
        if (outcome == Outcome::Failed) {
            closeConnection(*connection, false);
            return;
        }
        if (outcome == Outcome::Incomplete) {
            closeConnection(*connection, false);
            showError(incompleteValues(caption));
            return;
        }
    }
    DateBoundTexts texts;
    texts.minFailed = "Error SQLExecDirect(), setting the MinDates\n";
    texts.minNoColumns = "SQLExecDirect(), setting the MinDates\nSQLNumResultCols function";
    if (!readDateBounds(*connection, texts))
        return;
    closeConnection(*connection, false);
    Fl::check();
}
