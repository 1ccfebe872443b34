// Whether the driver refuses a path as an Access file; see AccessFileCheck.h.
#include "db/AccessFileCheck.h"

#include "db/DbConnection.h"

#include "AccessFile.h"

bool driverRefusesAsAccessFile(const std::string& path) {
    return rackbook::storage::isAccessFile(path) &&
           openConnection(path, "open_database").accessFile;
}
