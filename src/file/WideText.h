// Windows only: the program keeps its texts (paths among them) in UTF-8 and
// speaks UTF-16 to Windows' wide-character calls, so that names outside the
// ANSI code page (non-ASCII folders and files) work.  These convert at that
// edge; WideTextWindows.cpp is built for Windows alone.
#pragma once

#include <string>

// The UTF-16 form of the UTF-8 text `utf8`; invalid bytes become U+FFFD.
std::wstring wideText(const std::string& utf8);

// The UTF-8 form of the UTF-16 text `wide`.
std::string utf8Text(const std::wstring& wide);
