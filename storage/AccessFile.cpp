// Recognising Microsoft Access files; see AccessFile.h.
#include "AccessFile.h"

#include <fstream>

namespace rackbook::storage {

bool isAccessHeader(std::string_view header) {
    // A header shorter than kAccessHeaderSize, such as the start of a very small file, cannot hold
    // an engine name and is rejected.
    if (header.size() < kAccessHeaderSize)
        return false;
    // The 15 bytes from byte 4 to the header's end are compared whole, so a name that only begins
    // alike does not match.
    std::string_view engine = header.substr(4, kAccessHeaderSize - 4);
    return engine == "Standard Jet DB" || engine == "Standard ACE DB";
}

bool isAccessFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[kAccessHeaderSize] = {};
    in.read(header, sizeof header);
    // gcount() limits the view to the bytes actually read, so a missing, unreadable or short file
    // gives a short header and false.
    return isAccessHeader(std::string_view(header, static_cast<std::size_t>(in.gcount())));
}

} // namespace rackbook::storage
