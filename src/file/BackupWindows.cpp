// The backup copies of a database file on Windows: the system copies the
// file (CopyFileExW, which reports its progress), the wide-character calls
// take the paths, so that folders and files with non-ASCII names work.
// There are no extended attributes to record the source in, so every open
// makes a copy; the rest (a whole newest copy, dated copies of the ones it
// replaced, ten kept) is as on Linux.
#include "file/Backup.h"

#include "file/WideText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

// The system's text for the last error of this thread, in UTF-8.
std::string lastErrorText() {
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return "error " + std::to_string(code);
    std::wstring message(text, length);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return utf8Text(message);
}

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + lastErrorText();
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// The database's file name: what follows the folder of the backup file.
std::string fileNameOf(const BackupPaths& paths) {
    return paths.backupFile.substr(paths.folder.size() + 1);
}

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File openToRead(const std::string& path) {
    return File(::_wfopen(wideText(path).c_str(), L"rb"), std::fclose);
}

// Tells whether two files hold the same bytes; empty text, or the reason
// they could not be read.
std::string compareFiles(const std::string& a, const std::string& b, bool& same) {
    File first = openToRead(a);
    if (!first)
        return systemError("cannot read", a);
    File second = openToRead(b);
    if (!second)
        return systemError("cannot read", b);
    std::vector<char> bufferA(65536);
    std::vector<char> bufferB(65536);
    same = true;
    while (same) {
        const std::size_t gotA = std::fread(bufferA.data(), 1, bufferA.size(), first.get());
        const std::size_t gotB = std::fread(bufferB.data(), 1, bufferB.size(), second.get());
        if (std::ferror(first.get()))
            return "cannot read " + a;
        if (std::ferror(second.get()))
            return "cannot read " + b;
        same = gotA == gotB && std::equal(bufferA.begin(), bufferA.begin() + gotA, bufferB.begin());
        if (gotA == 0)
            break;
    }
    return std::string();
}

// A file's last write time as the C library counts time.
std::time_t timeOf(const FILETIME& time) {
    constexpr unsigned long long kTicksPerSecond = 10000000ULL;
    constexpr unsigned long long kTicksTo1970 = 116444736000000000ULL;
    const unsigned long long ticks =
        (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::time_t>((ticks - kTicksTo1970) / kTicksPerSecond);
}

// Before the new copy `temporary` replaces the backup file: keeps the copy
// it replaces under its dated name when the bytes differ.  A hard link
// leaves the backup file in place until the replacement; where the file
// system has none (FAT) the old copy is moved.
std::string keepReplacedCopy(const BackupPaths& paths, const std::string& temporary) {
    WIN32_FILE_ATTRIBUTE_DATA old{};
    if (!::GetFileAttributesExW(wideText(paths.backupFile).c_str(), GetFileExInfoStandard, &old))
        return ::GetLastError() == ERROR_FILE_NOT_FOUND
                   ? std::string()
                   : systemError("cannot read", paths.backupFile);
    if ((old.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::string(); // not a copy of ours; the replacement will say so
    bool same = false;
    std::string failure = compareFiles(paths.backupFile, temporary, same);
    if (!failure.empty() || same)
        return failure;
    const std::wstring backup = wideText(paths.backupFile);
    constexpr int kMostInOneSecond = 100;
    for (int n = 1; n <= kMostInOneSecond; ++n) {
        const std::string dated =
            paths.folder + "\\" +
            datedBackupName(fileNameOf(paths), timeOf(old.ftLastWriteTime), n);
        const std::wstring wideDated = wideText(dated);
        if (::GetFileAttributesW(wideDated.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (::CreateHardLinkW(wideDated.c_str(), backup.c_str(), nullptr))
            return std::string();
        if (::MoveFileExW(backup.c_str(), wideDated.c_str(), MOVEFILE_WRITE_THROUGH))
            return std::string();
        return systemError("cannot keep the earlier backup as", dated);
    }
    return "cannot keep the earlier backup " + paths.backupFile + ": too many copies of one second";
}

// Removes the dated copies of the database beyond the most recent ones.
std::string removeOldDatedCopies(const BackupPaths& paths) {
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = wideText(paths.folder + "\\*");
    std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> search(::FindFirstFileW(pattern.c_str(), &entry),
                                                        ::FindClose);
    if (search.get() == INVALID_HANDLE_VALUE) {
        search.release();
        return systemError("cannot read", paths.folder);
    }
    const std::string fileName = fileNameOf(paths);
    std::vector<std::pair<std::string, std::string>> dated; // (order, name)
    do {
        const std::string name = utf8Text(entry.cFileName);
        std::string order;
        if (isDatedBackupOf(name, fileName, &order))
            dated.emplace_back(order, name);
    } while (::FindNextFileW(search.get(), &entry));
    std::sort(dated.begin(), dated.end(), std::greater<>());
    for (std::size_t i = kKeptDatedBackups; i < dated.size(); ++i) {
        const std::string path = paths.folder + "\\" + dated[i].second;
        if (!::DeleteFileW(wideText(path).c_str()))
            return systemError("cannot remove the old backup", path);
    }
    return std::string();
}

// CopyFileExW's report of a copy's progress, passed on to the caller's.
DWORD CALLBACK reportProgress(LARGE_INTEGER total, LARGE_INTEGER copied, LARGE_INTEGER /*stream*/,
                              LARGE_INTEGER /*streamCopied*/, DWORD /*stream number*/,
                              DWORD /*reason*/, HANDLE /*source*/, HANDLE /*target*/, LPVOID data) {
    const auto* progress = static_cast<const BackupProgress*>(data);
    if (*progress && total.QuadPart > 0)
        (*progress)(static_cast<double>(copied.QuadPart) / static_cast<double>(total.QuadPart));
    return PROGRESS_CONTINUE;
}

// Copies the database to `temporary`, flushed to the disk; empty text on
// success.
std::string copyDatabase(const std::string& databasePath, const std::string& temporary,
                         const BackupProgress& progress) {
    const std::wstring target = wideText(temporary);
    ::DeleteFileW(target.c_str()); // left by a copy that was stopped
    if (!::CopyFileExW(wideText(databasePath).c_str(), target.c_str(), reportProgress,
                       const_cast<BackupProgress*>(&progress), nullptr, 0))
        return systemError("cannot copy " + databasePath + " to", temporary);
    std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> file(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                                                    0, nullptr, OPEN_EXISTING,
                                                                    FILE_ATTRIBUTE_NORMAL, nullptr),
                                                      ::CloseHandle);
    if (file.get() == INVALID_HANDLE_VALUE || !::FlushFileBuffers(file.get())) {
        const std::string failure = systemError("cannot write", temporary);
        if (file.get() == INVALID_HANDLE_VALUE)
            file.release();
        return failure;
    }
    return std::string();
}

} // namespace

BackupPaths backupPathsFor(const std::string& databasePath) {
    const auto separator = std::find_if(databasePath.rbegin(), databasePath.rend(), isSeparator);
    const std::size_t folderLength = static_cast<std::size_t>(databasePath.rend() - separator);
    const std::string folderPart = databasePath.substr(0, folderLength);
    const std::string fileName = databasePath.substr(folderLength);
    BackupPaths paths;
    paths.folder = folderPart + "backup";
    paths.backupFile = paths.folder + "\\" + fileName;
    return paths;
}

std::string makeBackup(const std::string& databasePath, const BackupProgress& progress) {
    const BackupPaths paths = backupPathsFor(databasePath);
    if (databasePath.empty() || isSeparator(databasePath.back()))
        return "no database file named in '" + databasePath + "'";
    if (!::CreateDirectoryW(wideText(paths.folder).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        return systemError("cannot create", paths.folder);
    const std::string temporary =
        paths.backupFile + ".new-" + std::to_string(::GetCurrentProcessId());
    std::string failure = copyDatabase(databasePath, temporary, progress);
    if (failure.empty())
        failure = keepReplacedCopy(paths, temporary);
    if (failure.empty() &&
        !::MoveFileExW(wideText(temporary).c_str(), wideText(paths.backupFile).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failure = systemError("cannot rename to", paths.backupFile);
    if (!failure.empty()) {
        ::DeleteFileW(wideText(temporary).c_str());
        return failure;
    }
    return removeOldDatedCopies(paths);
}
