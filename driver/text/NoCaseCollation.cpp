// Registration of the Unicode-aware NOCASE collation; see NoCaseCollation.h.
#include "NoCaseCollation.h"

#include "UnicodeCase.h"

#include <string_view>

namespace mdblite::text {
namespace {

// SQLite passes each text as a pointer with its byte length and no terminating NUL, so the lengths
// bound the views; the unused first argument is the null user data given at registration.
int compareCollated(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return compareNoCase(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

} // namespace

// Registering under the built-in name replaces SQLite's NOCASE on this connection only;
// SQLITE_UTF8 makes SQLite hand over UTF-8 bytes.
int registerNoCaseCollation(sqlite3* db) {
    return sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, compareCollated,
                                       nullptr);
}

} // namespace mdblite::text
