// Choosing, backing up and loading a database: the file chooser and the
// loading sequence, which runs the window step of every other part in a
// fixed order.  The backup itself is file/Backup.h.
#pragma once

#include <string>

// The Open button: a file chooser, then open_database on the chosen file.
void choose_database();

// Backs the file up and runs the loading sequence on it: requestOpen(path,
// false), for the Path field and Re-open, whose text is already the path.
void open_database(const std::string& path);

// Opens `path`: sets the Path field to it first when `showInPathField`
// (the file chooser's choice), backs the file up and runs the loading
// steps.  Asked for while another open is loading (its steps call
// Fl::check(), which runs pending clicks), it changes nothing and runs once
// that open has finished; of several such requests the latest runs.
void requestOpen(const std::string& path, bool showInPathField);
