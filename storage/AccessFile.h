// Recognising a Microsoft Access database file (Jet: Access 97 to 2003, ACE:
// Access 2007 on), which the driver refuses to open and the database tool
// converts: both files name their engine at byte 4 of the header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rackbook::storage {

// How many leading bytes isAccessHeader needs to see.
constexpr std::size_t kAccessHeaderSize = 19;

// True when `header`, the leading bytes of a file, carries "Standard Jet DB"
// or "Standard ACE DB" at byte 4.
bool isAccessHeader(std::string_view header);

// True when the file at `path` starts with an Access header; false also when
// it cannot be read.
bool isAccessFile(const std::string& path);

// How the driver refuses to open an Access file: the SQLSTATE of a failed
// connection and a native error of its own, by which a client tells this
// refusal from every other failure without reading the message's words.
inline constexpr std::string_view kAccessFileSqlState = "08001";
inline constexpr int kAccessFileNativeError = 7001;

} // namespace rackbook::storage
