// How the column types of a Microsoft Access (Jet) table are carried into a
// database of ours, and the exact texts of its decimal values.  Pure: the Jet
// type codes are the file format's own numbers, so nothing here needs the
// mdbtools library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rackbook {

// Column type codes as a Jet file stores them (mdbtools' MDB_BOOL ...).
enum class AccessType {
    YesNo = 1,
    Byte = 2,
    Integer = 3,
    LongInteger = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Binary = 9,
    Text = 10,
    OleObject = 11,
    Memo = 12,
    ReplicationId = 15,
    Decimal = 16,
    Attachment = 18, // also multi-valued fields
};

// A column of an Access table as the file describes it.
struct AccessColumn {
    std::string name;
    int type = 0;                  // an AccessType code
    int textChars = 0;             // Text columns: the size in characters
    int precision = 0;             // Decimal columns: digits in all
    int scale = 0;                 // Decimal columns: digits after the point
    bool autoNumber = false;       // a Long Integer that Access numbers itself
    bool required = false;         // Access's Required property: no record leaves it empty
    std::string defaultValue = {}; // Access's DefaultValue property, as written ("0", "=Now()")
    int binaryBytes = 0;           // Binary columns: the size in bytes
};

// An index of an Access table as the file describes it (the primary key
// and the indexes of relationships aside).
struct AccessIndex {
    std::string name;
    bool unique = false;
    std::vector<std::string> columns; // in key order
};

struct CarriedType {
    bool supported = false;
    std::string declaredType; // for CREATE TABLE; empty when not supported
    std::string accessName;   // "Long Integer", "OLE object", ... for messages
};

// The declared type that `column` gets: Text as TEXT(n) (n from 1 to 255),
// Currency as CURRENCY, Decimal as DECIMAL(p,s), an AutoNumber as COUNTER,
// Binary as BINARY(n) (n from 1 to 510), an OLE object as LONGBINARY, and so on;
// tests/tool/AccessTypesTest.cpp holds the whole table.
CarriedType carriedTypeOf(const AccessColumn& column);

// The double that reads as the same decimal as the single-precision
// `value` (0.1f becomes 0.1, not 0.100000001490116).
double widenSingle(float value);

// The text of a Replication ID stored as the 16 bytes at `bytes`, as Access
// shows it: "{03020100-0504-0706-0809-0A0B0C0D0E0F}" for the bytes 00 to 0F
// (the first three groups are stored least significant byte first).
std::string replicationIdText(const unsigned char* bytes);

// The exact text of a Currency value stored as `units` ten-thousandths:
// always four digits after the point (19955000 -> "1995.5000").
std::string currencyText(std::int64_t units);

} // namespace rackbook
