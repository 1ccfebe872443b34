// Jet table reading over mdbtools; see AccessTable.h.
//
// Rows are walked with mdb_fetch_row and then taken apart again with
// mdb_crack_row, because only the cracked fields tell a NULL from an empty
// text and give the raw bytes of every value.  Nothing is bound, so the
// library's own text conversions (whose dates are wrong before 1900) are
// never used for dates or numbers.
#include "mdb/AccessTable.h"

#include "AccessFile.h"
#include "ExactDecimal.h"
#include "NumberText.h"
#include "ToolError.h"
#include "mdb/AccessTypes.h"

// glib first: mdbtools.h includes it inside extern "C", which C++ refuses.
#include <glib.h>

#include <mdbtools.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace rackbook {

namespace {

const int kRowOffsetMask = 0x1fff; // the row's offset without its flag bits
const int kReplicationIdBytes = 16;
const int kLongValueHeader = MDB_MEMO_OVERHEAD; // an OLE object's length and whereabouts

std::string takeGString(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

MdbColumn* columnAt(MdbTableDef* table, unsigned index) {
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
}

// The header bytes read for the checks: the engine's name, and the Jet
// version byte (0 for Jet 3) at 0x14.
const std::size_t kHeaderRead = 0x15;
const std::size_t kJetVersionAt = 0x14;

// Why a file that is no plain Access file cannot be read, or nothing when
// its first bytes are an Access header.  An Access file with a password
// (from Access 2007 on) is an encrypted container in the compound-file
// format of Office; a Rackbook database is an SQLite file.
std::string whyNotAccess(const std::string& header) {
    static const std::string kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const std::string kSqlite("SQLite format 3", 15);
    if (storage::isAccessHeader(header))
        return "";
    if (header.compare(0, kCompoundFile.size(), kCompoundFile) == 0)
        return "is encrypted (an Access file protected by a password); remove the password in "
               "Access (File, Info, Decrypt Database) and try again";
    if (header.compare(0, kSqlite.size(), kSqlite) == 0)
        return "is not a Microsoft Access file but an SQLite database (a Rackbook database "
               "already?)";
    return "is not a Microsoft Access file (.mdb or .accdb)";
}

// Refuses a file that is missing, not Access, encrypted, or cut short: an
// Access file is a whole number of pages (2048 bytes for Jet 3, 4096 from
// Jet 4 on), at least the header page and the catalog's.
void checkAccessSource(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw ToolError(path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw ToolError(path + ": is not a file");
    std::ifstream in(path, std::ios::binary);
    std::string header(kHeaderRead, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    if (!in && in.gcount() == 0 && info.st_size > 0)
        throw ToolError(path + ": cannot be read");
    header.resize(static_cast<std::size_t>(in.gcount()));
    std::string why = whyNotAccess(header);
    if (!why.empty())
        throw ToolError(path + ": " + why);
    const auto pageSize = static_cast<std::uint64_t>(header[kJetVersionAt] == 0 ? 2048 : 4096);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size < 2 * pageSize || size % pageSize != 0)
        throw ToolError(path + ": is damaged or cut short (" + std::to_string(size) +
                        " bytes, not a whole number of " + std::to_string(pageSize) +
                        "-byte pages)");
}

struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using MdbFile = std::unique_ptr<MdbHandle, MdbCloser>;

struct TableDefFree {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TableDef = std::unique_ptr<MdbTableDef, TableDefFree>;

// Refuses a file whose list of tables names a table (a system table too)
// on a page past its end: a file cut short at a page's edge.
void checkTablePages(MdbHandle* mdb, const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw ToolError(path + ": " + std::strerror(errno));
    const auto pages = static_cast<unsigned long>(info.st_size) / mdb->fmt->pg_size;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && entry->table_pg >= pages)
            throw ToolError(path + ": is damaged or cut short (table " +
                            std::string(entry->object_name) + " lies on page " +
                            std::to_string(entry->table_pg) + ", but the file ends after " +
                            std::to_string(pages) + " pages)");
    }
}

// Opens the checked Access file read-only with its list of objects read.
MdbFile openAccessFile(const std::string& path) {
    checkAccessSource(path);
    MdbFile mdb(mdb_open(path.c_str(), MDB_NOFLAGS)); // read-only
    if (!mdb)
        throw ToolError(path + ": is damaged: mdbtools cannot open it");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw ToolError(path + ": is damaged: its list of tables cannot be read");
    checkTablePages(mdb.get(), path);
    return mdb;
}

// The names of the user tables, in the order of the catalog.
std::vector<std::string> userTableNames(MdbHandle* mdb) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names.emplace_back(entry->object_name);
    }
    return names;
}

TableDef readTableDef(MdbHandle* mdb, const std::string& path, const std::string& name) {
    TableDef table(mdb_read_table_by_name(mdb, const_cast<gchar*>(name.c_str()), MDB_TABLE));
    if (!table || !mdb_read_columns(table.get()))
        throw ToolError(path + ": is damaged: the columns of table " + name + " cannot be read");
    return table;
}

} // namespace

std::vector<AccessTableEntry> listAccessTables(const std::string& path) {
    MdbFile mdb = openAccessFile(path);
    std::vector<AccessTableEntry> tables;
    for (const std::string& name : userTableNames(mdb.get())) {
        TableDef table = readTableDef(mdb.get(), path, name);
        tables.push_back({name, table->num_rows});
    }
    return tables;
}

struct AccessTable::Impl {
    std::string path;
    MdbFile mdb;
    TableDef table;
    std::vector<AccessColumn> columns;
    std::vector<std::string> primaryKey;
    std::vector<AccessIndex> indexes;
    std::vector<MdbField> fields;
    std::string name;

    void open(const std::string& wanted);
    void readColumns();
    void readIndexes();
    AccessValue valueOf(const MdbField& field, MdbColumn& column);
    std::string textOf(const MdbField& field, int type, std::size_t rawLength);
    std::string oleBytes(const MdbField& field, MdbColumn& column);
};

void AccessTable::Impl::open(const std::string& wanted) {
    mdb = openAccessFile(path);
    std::string found;
    std::string userTables;
    for (const std::string& candidate : userTableNames(mdb.get())) {
        userTables += (userTables.empty() ? "" : ", ") + candidate;
        if (g_ascii_strcasecmp(candidate.c_str(), wanted.c_str()) == 0)
            found = candidate;
    }
    if (found.empty())
        throw ToolError(path + ": has no table " + wanted + " (its tables: " +
                        (userTables.empty() ? "none" : userTables) + "); choose one with --table");
    table = readTableDef(mdb.get(), path, found);
    name = found;
    readColumns();
    readIndexes();
    fields.resize(table->num_cols);
    mdb_rewind_table(table.get());
}

void AccessTable::Impl::readColumns() {
    bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        MdbColumn* column = columnAt(table.get(), i);
        AccessColumn out;
        out.name = column->name;
        out.type = column->col_type;
        // Jet 4 keeps text sizes in bytes of UTF-16.
        out.textChars = jet3 ? column->col_size : column->col_size / 2;
        out.precision = column->col_prec;
        out.scale = column->col_scale;
        out.binaryBytes = column->col_size;
        out.autoNumber = column->is_long_auto != 0;
        const char* required = mdb_col_get_prop(column, "Required");
        out.required = required && g_ascii_strcasecmp(required, "yes") == 0;
        const char* given = mdb_col_get_prop(column, "DefaultValue");
        out.defaultValue = given ? given : "";
        columns.push_back(out);
    }
}

// The primary key (index type 1) and the table's own indexes; the indexes
// of relationships (type 2) belong to the relationship, not to the table.
void AccessTable::Impl::readIndexes() {
    if (!mdb_read_indices(table.get()))
        return;
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        if (index->index_type != 0 && index->index_type != 1)
            continue;
        AccessIndex out{index->name, (index->flags & MDB_IDX_UNIQUE) != 0, {}};
        for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
            int number = index->key_col_num[k]; // counted from 1
            if (number >= 1 && number <= static_cast<int>(columns.size()))
                out.columns.push_back(columns[static_cast<std::size_t>(number - 1)].name);
        }
        if (out.columns.empty())
            continue;
        if (index->index_type == 1 && primaryKey.empty())
            primaryKey = out.columns;
        else if (index->index_type == 0)
            indexes.push_back(out);
    }
}

// Converts a Text or Memo value to UTF-8.  The library writes into a buffer
// of its bind size, so the size is raised to fit the longest possible result
// (three bytes of UTF-8 per stored byte) and a full buffer is refused.
std::string AccessTable::Impl::textOf(const MdbField& field, int type, std::size_t rawLength) {
    std::size_t size = std::max<std::size_t>(16384, rawLength * 3 + 16);
    mdb_set_bind_size(mdb.get(), size);
    std::string text =
        takeGString(mdb_col_to_string(mdb.get(), mdb->pg_buf, field.start, type, field.siz));
    if (text.size() + 1 >= size)
        throw ToolError("a text is too long to be read whole");
    return text;
}

// The bytes of an OLE object.  The field holds a long value's header: the
// length (flags in the top bits) and where the bytes lie, inline or in
// pieces on other pages, which mdb_ole_read and mdb_ole_read_next copy
// into the column's bind buffer one piece (at most a page) at a time.
std::string AccessTable::Impl::oleBytes(const MdbField& field, MdbColumn& column) {
    if (field.siz < kLongValueHeader)
        throw ToolError("an OLE object with a header of " + std::to_string(field.siz) + " bytes");
    unsigned char header[kLongValueHeader];
    std::memcpy(header, static_cast<unsigned char*>(mdb->pg_buf) + field.start, sizeof header);
    const std::size_t length = mdb_get_int32(header, 0) & 0x3fffffffu;
    std::vector<char> piece(mdb->fmt->pg_size);
    struct Unbind {
        MdbColumn& column;
        ~Unbind() { column.bind_ptr = nullptr; } // never left pointing at `piece`
    } unbind{column};
    column.bind_ptr = piece.data();
    column.cur_value_start = field.start; // where mdb_ole_read finds an inline value
    column.cur_value_len = field.siz;
    std::string bytes;
    std::size_t read = mdb_ole_read(mdb.get(), &column, header, piece.size());
    while (read > 0 && read <= piece.size()) {
        bytes.append(piece.data(), read);
        if (bytes.size() >= length)
            break;
        read = mdb_ole_read_next(mdb.get(), &column, header);
    }
    if (bytes.size() != length)
        throw ToolError("an OLE object of " + std::to_string(length) + " bytes gave " +
                        std::to_string(bytes.size()) + " bytes");
    return bytes;
}

AccessValue AccessTable::Impl::valueOf(const MdbField& field, MdbColumn& column) {
    AccessValue value;
    void* buf = mdb->pg_buf;
    int start = field.start;
    if (column.col_type == MDB_BOOL) { // stored in the null mask: set means Yes
        value.kind = AccessValue::Kind::Integer;
        value.integer = field.is_null ? 0 : 1;
        return value;
    }
    if (field.is_null)
        return value;
    switch (column.col_type) {
    case MDB_BYTE:
        value.kind = AccessValue::Kind::Integer;
        value.integer = mdb_get_byte(buf, start);
        break;
    case MDB_INT:
        value.kind = AccessValue::Kind::Integer;
        value.integer = static_cast<std::int16_t>(mdb_get_int16(buf, start));
        break;
    case MDB_LONGINT:
        value.kind = AccessValue::Kind::Integer;
        value.integer = static_cast<std::int32_t>(mdb_get_int32(buf, start));
        break;
    case MDB_MONEY: { // a 64-bit count of ten-thousandths
        auto low = static_cast<std::uint32_t>(mdb_get_int32(buf, start));
        auto high = static_cast<std::int32_t>(mdb_get_int32(buf, start + 4));
        std::int64_t units = static_cast<std::int64_t>(high) * 4294967296LL + low;
        value.kind = AccessValue::Kind::Exact;
        value.text = currencyText(units);
        break;
    }
    case MDB_FLOAT:
        value.kind = AccessValue::Kind::Real;
        value.real = widenSingle(mdb_get_single(buf, start));
        break;
    case MDB_DOUBLE:
        value.kind = AccessValue::Kind::Real;
        value.real = mdb_get_double(buf, start);
        break;
    case MDB_NUMERIC:
        value.kind = AccessValue::Kind::Exact;
        value.text =
            takeGString(mdb_numeric_to_string(mdb.get(), start, column.col_scale, column.col_prec));
        break;
    case MDB_DATETIME:
        value.kind = AccessValue::Kind::Days;
        value.real = mdb_get_double(buf, start);
        break;
    case MDB_TEXT:
        value.kind = AccessValue::Kind::Text;
        value.text = field.siz > 0 ? textOf(field, MDB_TEXT, static_cast<std::size_t>(field.siz))
                                   : std::string();
        break;
    case MDB_MEMO: {
        // The first four bytes hold the length, with flags in the top bits.
        std::size_t length =
            field.siz >= 4 ? static_cast<std::uint32_t>(mdb_get_int32(buf, start)) & 0x3fffffffu
                           : 0;
        value.kind = AccessValue::Kind::Text;
        value.text = textOf(field, MDB_MEMO, length);
        break;
    }
    case MDB_REPID: {
        // mdbtools writes the last two groups as one; Access shows five.
        if (field.siz != kReplicationIdBytes)
            throw ToolError("a Replication ID of " + std::to_string(field.siz) + " bytes");
        value.kind = AccessValue::Kind::Text;
        value.text = replicationIdText(static_cast<const unsigned char*>(buf) + start);
        break;
    }
    case MDB_BINARY:
        value.kind = AccessValue::Kind::Bytes;
        value.text.assign(static_cast<const char*>(buf) + start,
                          static_cast<std::size_t>(std::max(field.siz, 0)));
        break;
    case MDB_OLE:
        value.kind = AccessValue::Kind::Bytes;
        value.text = oleBytes(field, column);
        break;
    default:
        value.kind = AccessValue::Kind::Unsupported;
        break;
    }
    return value;
}

AccessTable::AccessTable(const std::string& path, const std::string& name)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->open(name);
}

AccessTable::~AccessTable() = default;

const std::string& AccessTable::name() const {
    return impl_->name;
}

const std::vector<AccessColumn>& AccessTable::columns() const {
    return impl_->columns;
}

std::vector<std::string> AccessTable::primaryKey() const {
    return impl_->primaryKey;
}

const std::vector<AccessIndex>& AccessTable::indexes() const {
    return impl_->indexes;
}

std::uint64_t AccessTable::storedRowCount() const {
    return impl_->table->num_rows;
}

bool AccessTable::nextRow(std::vector<AccessValue>& values) {
    Impl& d = *impl_;
    if (!mdb_fetch_row(d.table.get()))
        return false;
    // mdb_fetch_row has read row cur_row - 1 of the page now in pg_buf.
    int start = 0;
    std::size_t length = 0;
    if (mdb_find_row(d.mdb.get(), static_cast<int>(d.table->cur_row) - 1, &start, &length) != 0)
        throw ToolError(d.path + ": cannot find a row again after reading it");
    start &= kRowOffsetMask;
    int count = mdb_crack_row(d.table.get(), start, length, d.fields.data());
    if (count < 0 || static_cast<unsigned>(count) != d.table->num_cols)
        throw ToolError(d.path + ": cannot take a row apart");
    values.assign(d.columns.size(), AccessValue{});
    for (int i = 0; i < count; ++i) {
        const MdbField& field = d.fields[static_cast<std::size_t>(i)];
        auto index = static_cast<unsigned>(field.colnum);
        values.at(index) = d.valueOf(field, *columnAt(d.table.get(), index));
    }
    return true;
}

} // namespace rackbook
