// Reading the program's command line through the toolkit's option parser.
#include "app/CommandLine.h"

#include <FL/Fl.H>

#include <cstring>

namespace {

// Where takeDatabase puts what it finds: the toolkit's parser calls it
// without user data, for one parse at a time.
std::optional<std::string>* parsedDatabase = nullptr;

// Called by Fl::args for each word before the toolkit looks at it: takes
// the first word that is no option (or the word after "--") as the
// database and says how many words it used; 0 leaves the word to the
// toolkit, which knows its options and refuses anything else.
int takeDatabase(int argc, char** argv, int& i) {
    if (parsedDatabase == nullptr || parsedDatabase->has_value())
        return 0;
    const char* word = argv[i];
    if (std::strcmp(word, "--") == 0) {
        if (i + 1 >= argc)
            return 0;
        *parsedDatabase = std::string(argv[i + 1]);
        i += 2;
        return 2;
    }
    if (word[0] == '-' && word[1] != '\0')
        return 0;
    *parsedDatabase = std::string(word);
    i += 1;
    return 1;
}

} // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    parsedDatabase = &line.database;
    int next = 1;
    // The parser stops at the first word that neither it nor takeDatabase
    // takes; a whole line leaves it at argc.
    const int parsed = Fl::args(argc, argv, next, takeDatabase);
    parsedDatabase = nullptr;
    line.valid = parsed == argc;
    return line;
}

std::string commandLineUsage() {
    return std::string("usage: rackbook [toolkit options] [DATABASE]\noptions are:\n") + Fl::help;
}
