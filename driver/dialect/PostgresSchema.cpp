// The emitter's CREATE TABLE, CREATE INDEX, DROP and ALTER TABLE for a
// server (see PostgresEmitterCore.h): Access's column types as PostgreSQL's.
#include "PostgresEmitterCore.h"

namespace mdblite::pg_emit {

std::string Emitter::columnType(const ColumnDef& column) {
    using rackbook::storage::AccessColumnKind;
    const TypeSpec& type = column.type;
    // A precision or scale below 0 means it was not written, so a bare DECIMAL passes; DECIMAL(5,
    // 6) and DECIMAL(0, 0) are refused, while DECIMAL(5, 2) passes.
    if (type.kind == TypeKind::Decimal &&
        (type.precision > kMaxDecimalPrecision || type.precision == 0 ||
         type.scale > std::max(type.precision, 0)))
        throw Failure{"HYC00", type.written + "(" + std::to_string(type.precision) + ", " +
                                   std::to_string(std::max(type.scale, 0)) +
                                   "): a decimal column holds 1 to " +
                                   std::to_string(kMaxDecimalPrecision) +
                                   " digits, as in Access, and at most as many after the "
                                   "point"};
    // A one-to-one map of the statement's type kinds to the storage layer's; Text is returned only
    // for a value outside the enum.
    const AccessColumnKind kind = [&] {
        switch (type.kind) {
        case TypeKind::Text:
            return AccessColumnKind::Text;
        case TypeKind::Memo:
            return AccessColumnKind::Memo;
        case TypeKind::Byte:
            return AccessColumnKind::Byte;
        case TypeKind::Short:
            return AccessColumnKind::Short;
        case TypeKind::Long:
            return AccessColumnKind::Long;
        case TypeKind::Counter:
            return AccessColumnKind::Counter;
        case TypeKind::Single:
            return AccessColumnKind::Single;
        case TypeKind::Double:
            return AccessColumnKind::Double;
        case TypeKind::Currency:
            return AccessColumnKind::Currency;
        case TypeKind::Decimal:
            return AccessColumnKind::Decimal;
        case TypeKind::DateTime:
            return AccessColumnKind::DateTime;
        case TypeKind::YesNo:
            return AccessColumnKind::YesNo;
        case TypeKind::Binary:
            return AccessColumnKind::Binary;
        case TypeKind::LongBinary:
            return AccessColumnKind::LongBinary;
        case TypeKind::Guid:
            return AccessColumnKind::Guid;
        }
        return AccessColumnKind::Text;
    }();
    // These flags are only ever raised here, never cleared, so they record whether any column of
    // the statement needs the nocase collation or the yesno domain.
    usesNoCase_ = usesNoCase_ || rackbook::storage::usesNoCaseCollation(kind);
    usesYesNo_ = usesYesNo_ || rackbook::storage::usesYesNoDomain(kind);
    // Each of the server's own names is qualified by its own schema, falling back to the
    // database's default schema when that is empty.
    const rackbook::storage::ServerOwnTypes own{
        noCase_, rackbook::storage::serverQualifiedName(
                     names_.yesNoSchema.empty() ? names_.defaultSchema : names_.yesNoSchema,
                     rackbook::storage::kYesNoDomain)};
    // A precision or scale below 0 passes as nullopt, so serverColumnType sees it as not given.
    auto given = [](int number) { return number < 0 ? std::nullopt : std::optional<int>(number); };
    return rackbook::storage::serverColumnType(
        {kind, type.size, given(type.precision), given(type.scale)}, column.name.text, own);
}

std::string Emitter::columnDefinition(const ColumnDef& column, bool inTablePrimaryKey) {
    std::string out = quotedName(column.name.text) + " " + columnType(column);
    if (column.primaryKey)
        out += " PRIMARY KEY";
    // A column named in a table-level PRIMARY KEY gets NOT NULL here as well; a column-level
    // PRIMARY KEY already implies it.
    if ((column.notNull || inTablePrimaryKey) && !column.primaryKey)
        out += " NOT NULL";
    if (column.unique)
        out += " UNIQUE";
    if (column.defaultValue)
        out += " DEFAULT " + value(*column.defaultValue).sql;
    for (const ForeignKey& key : column.references)
        out += " REFERENCES " + reference(key);
    return out;
}

std::string Emitter::reference(const ForeignKey& key) const {
    const ServerTable* table = nullptr;
    std::string out;
    // A reference to the table being made that the database does not yet have is written in the
    // default schema as spelt; its columns then have no table to be looked up in and are quoted as
    // written.
    if (creating_ && sameName(creating_->text, key.table.text) && !findTable(key.table)) {
        out = rackbook::storage::serverQualifiedName(names_.defaultSchema, creating_->text);
    } else {
        table = &knownTable(key.table);
        out = qualified(*table);
    }
    if (!key.columns.empty()) {
        out += " (";
        for (std::size_t i = 0; i < key.columns.size(); ++i) {
            const ServerColumn* found =
                table ? findColumn(table->columns, key.columns[i].text) : nullptr;
            // A column of an existing table is written as the database spells it, so a key on ID
            // finds "Id"; an unknown column is written as the statement gives it.
            out += (i ? ", " : "") + quotedName(found ? found->name : key.columns[i].text);
        }
        out += ")";
    }
    return out;
}

std::string Emitter::createTable(const CreateTableStatement& s) {
    // The key columns are gathered before any column is written, so a column listed before the
    // PRIMARY KEY clause still gets NOT NULL.
    std::vector<std::string> keyColumns;
    for (const TableConstraint& constraint : s.constraints)
        if (constraint.kind == TableConstraint::Kind::PrimaryKey)
            for (const Name& column : constraint.columns)
                keyColumns.push_back(column.text);
    // The table is refused before any text is written when the database already has it.
    if (const ServerTable* existing = findTable(s.table))
        throw Failure{"42S01", "The table '" + excerpt(existing->name) + "' already exists"};
    // This is set before the columns are written so that reference can resolve a key pointing to
    // the table itself; nothing here clears it.
    creating_ = &s.table;
    // A new table goes into the database's own schema, named as written.
    std::string out = "CREATE TABLE " +
                      rackbook::storage::serverQualifiedName(names_.defaultSchema, s.table.text) +
                      " (";
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const ColumnDef& column = s.columns[i];
        bool inKey = std::any_of(keyColumns.begin(), keyColumns.end(), [&](const std::string& key) {
            return sameName(key, column.name.text);
        });
        out += (i ? ", " : "") + columnDefinition(column, inKey);
    }
    for (const TableConstraint& constraint : s.constraints) {
        out += ", ";
        if (!constraint.name.empty())
            out += "CONSTRAINT " + quotedName(constraint.name.text) + " ";
        out += constraint.kind == TableConstraint::Kind::PrimaryKey ? "PRIMARY KEY ("
               : constraint.kind == TableConstraint::Kind::Unique   ? "UNIQUE ("
                                                                    : "FOREIGN KEY (";
        for (std::size_t i = 0; i < constraint.columns.size(); ++i)
            out += (i ? ", " : "") + definedColumn(s, constraint.columns[i]);
        out += ")";
        if (constraint.kind == TableConstraint::Kind::ForeignKey)
            out += " REFERENCES " + reference(constraint.references);
    }
    return out + ")";
}

// A constraint column is spelt as its definition spells it, so a constraint on ID over a column
// defined as Id writes "Id"; an undefined name is passed on as written, for the server to refuse.
std::string Emitter::definedColumn(const CreateTableStatement& s, const Name& name) {
    for (const ColumnDef& column : s.columns)
        if (sameName(column.name.text, name.text))
            return quotedName(column.name.text);
    return quotedName(name.text);
}

std::string Emitter::createIndex(const CreateIndexStatement& s) {
    const ServerTable& table = knownTable(s.table);
    std::string out = s.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    // The index goes into its table's schema.
    out += quotedName(s.index.text) + " ON " + qualified(table) + " (";
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const ServerColumn* found = findColumn(table.columns, s.columns[i].column.text);
        out += (i ? ", " : "") + quotedName(found ? found->name : s.columns[i].column.text) +
               (s.columns[i].descending ? " DESC" : "");
    }
    return out + ")";
}

std::string Emitter::drop(const DropStatement& s) const {
    // Without a table, the index is taken from the default schema; with one, from that table's
    // schema, and knownTable refuses a table the database does not have.
    if (s.index) // in its table's schema, or the database's own
        return "DROP INDEX " +
               rackbook::storage::serverQualifiedName(s.table.empty() ? names_.defaultSchema
                                                                      : knownTable(s.table).schema,
                                                      s.name.text);
    return "DROP TABLE " + tableName(s.name);
}

std::string Emitter::alterTable(const AlterTableStatement& s) {
    const ServerTable& table = knownTable(s.table);
    std::string out = "ALTER TABLE " + qualified(table);
    if (s.action == AlterTableStatement::Action::DropColumn) {
        const ServerColumn* found = findColumn(table.columns, s.droppedColumn.text);
        // An existing column is dropped by its database spelling; an unknown one is passed on as
        // written, for the server to refuse.
        return out + " DROP COLUMN " + quotedName(found ? found->name : s.droppedColumn.text);
    }
    // An added column never belongs to a table-level key, so only its own clauses decide NOT NULL.
    return out + " ADD COLUMN " + columnDefinition(s.column, false);
}

} // namespace mdblite::pg_emit
