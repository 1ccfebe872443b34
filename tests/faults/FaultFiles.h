// File helpers of the fault tests: a file read whole (from the shared test
// support) to compare it before and after, and the immutable flag that stops
// writes even for root.
#pragma once

#include "TempFolder.h"

#include <string>

using testsupport::readFile; // the bytes of a file; the empty text when it cannot be read

// Sets or clears the file system's immutable flag on `path` (a file or a
// folder); false when the file system or the user cannot.
bool setImmutable(const std::string& path, bool on);
