// The names of the backup copies, the same on every platform; the copy
// itself is BackupPosix.cpp or BackupWindows.cpp.
#include "file/Backup.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>

namespace {

// "stock.mdb" -> ("stock", ".mdb"); a name without a dot past its first
// character has no extension.
std::pair<std::string, std::string> stemAndExtension(const std::string& fileName) {
    // "a.tar.gz" gives ("a.tar", ".gz"), and ".profile", whose only dot is its first character,
    // stays whole with no extension.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {fileName, std::string()};
    return {fileName.substr(0, dot), fileName.substr(dot)};
}

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// A `sameSecond` of 1 or less adds nothing, so the first copy of a second has the plain stamp. The
// 15-character stamp fits the 32-byte buffer.
std::string datedBackupName(const std::string& fileName, std::time_t made, int sameSecond) {
    std::tm local{};
    ::localtime_r(&made, &local);
    char stamp[32] = {0};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const auto [stem, extension] = stemAndExtension(fileName);
    const std::string number = sameSecond > 1 ? "-" + std::to_string(sameSecond) : "";
    return stem + "-" + stamp + number + extension;
}

bool isDatedBackupOf(const std::string& name, const std::string& fileName, std::string* order) {
    const auto [stem, extension] = stemAndExtension(fileName);
    // Requiring a name longer than `fixed` guarantees a non-empty stamp and keeps the extension
    // comparison inside the name.
    const size_t fixed = stem.size() + 1 + extension.size();
    if (name.size() <= fixed || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '-' ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    // YYYYMMDD-HHMMSS, then maybe -N.
    const std::string stamp = name.substr(stem.size() + 1, name.size() - fixed);
    if (stamp.size() < 15 || !allDigits(stamp.substr(0, 8)) || stamp[8] != '-' ||
        !allDigits(stamp.substr(9, 6)))
        return false;
    std::string number = "1";
    if (stamp.size() > 15) {
        // A stamp of 16 characters leaves an empty number, which allDigits refuses.
        number = stamp.substr(16);
        if (stamp[15] != '-' || !allDigits(number) || number.size() > 6)
            return false;
    }
    if (order != nullptr)
        *order = stamp.substr(0, 15) + "-" + std::string(6 - number.size(), '0') + number;
    return true;
}
