// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends; and whole-file reading and
// writing for the tests' fixtures and checks.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class TempFolder {
public:
    // Made under $TMPDIR (or /tmp); throws std::runtime_error when it cannot.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Sorted names of the entries in the folder, or in its `subfolder`
    // (none when that is missing): folderEntries.
    std::vector<std::string> entries(const std::string& subfolder = "") const;

private:
    std::string path_;
};

// Sorted names of the entries in any folder; none when it is missing.
std::vector<std::string> folderEntries(const std::string& folder);

// The bytes of the file at `path`; the empty text when it cannot be read.
std::string readFile(const std::string& path);

// Writes `bytes` as the whole content of the file at `path`.
void writeFile(const std::string& path, const std::string& bytes);

} // namespace testsupport
