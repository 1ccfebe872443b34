// Whether the driver refuses a path as an Access file; see AccessFileCheck.h.
#include "db/AccessFileCheck.h"

#include "db/DbConnection.h"

bool driverRefusesAsAccessFile(const std::string& path) {
    return openConnection(path, "open_database").accessFile;
}
