// Telling, before an open loads anything, whether the path names a Microsoft
// Access file: the driver refuses such a file with a refusal of its own
// (OpenedConnection::accessFile), and the program then offers to bring the
// file over instead of running its loading steps.
#pragma once

#include <string>

// True when the driver refuses `path` as a Microsoft Access file.  Only a
// file whose header names an Access engine (storage/AccessFile.h) is put to
// the driver, so that the open of any other database connects exactly as
// it did before.  Any other outcome gives false; nothing is shown and the
// connection is released before it returns.
bool driverRefusesAsAccessFile(const std::string& path);
