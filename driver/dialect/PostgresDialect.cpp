// The Access dialect for PostgreSQL: the statement read into its tree, then
// written for the server against its names; see PostgresDialect.h.
#include "PostgresDialect.h"

#include "AccessParser.h"
#include "PostgresEmitter.h"
#include "ServerSql.h"

namespace mdblite {

namespace {
const std::string kRunTimeErrorMarker = "mdblite-error:";
} // namespace

std::string runTimeErrorText(const std::string& sqlstate, const std::string& message) {
    return kRunTimeErrorMarker + sqlstate + ":" + message;
}

bool readRunTimeError(const std::string& serverMessage, std::string& sqlstate,
                      std::string& message) {
    // The server quotes the text it could not read as a number: "...".
    const std::size_t start = serverMessage.find("\"" + kRunTimeErrorMarker);
    if (start == std::string::npos)
        return false;
    const std::size_t stateAt = start + 1 + kRunTimeErrorMarker.size();
    const std::size_t end = serverMessage.find('"', stateAt);
    if (end == std::string::npos || end < stateAt + 6 || serverMessage[stateAt + 5] != ':')
        return false;
    sqlstate = serverMessage.substr(stateAt, 5);
    message = serverMessage.substr(stateAt + 6, end - stateAt - 6);
    return true;
}

namespace {

// The types of the server's columns, as the names hold them.
class ServerColumnTypes : public ColumnTypeSource {
public:
    explicit ServerColumnTypes(const ServerNames& names) : names_(names) {}

    std::optional<ValueType> columnType(const std::string& table,
                                        const std::string& column) const override {
        for (const ServerTable& t : names_.tables) {
            if (!sameText(t.name, table))
                continue;
            for (const ServerColumn& c : t.columns)
                if (sameText(c.name, column))
                    return c.access;
            return std::nullopt;
        }
        return std::nullopt;
    }

private:
    static bool sameText(const std::string& a, const std::string& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z')
                x = static_cast<char>(x - 32);
            if (y >= 'a' && y <= 'z')
                y = static_cast<char>(y - 32);
            if (x != y)
                return false;
        }
        return true;
    }

    const ServerNames& names_;
};

} // namespace

PostgresTranslation translateAccessSqlForPostgres(std::string_view accessSql,
                                                  const ServerNames& names,
                                                  const std::vector<ValueType>& parameters) {
    ParseResult parsed = parseAccessSql(accessSql);
    if (!parsed.ok) {
        PostgresTranslation refused;
        refused.sqlstate = std::move(parsed.sqlstate);
        refused.message = std::move(parsed.message);
        return refused;
    }
    const ServerColumnTypes columns(names);
    TypeContext context;
    context.columns = &columns;
    context.parameters = parameters;
    TypedStatement typed = typeStatement(parsed.statement, context);
    PostgresTranslation translation = emitPostgres(parsed.statement, names, &typed);
    if (translation.ok)
        translation.types = std::move(typed.result);
    return translation;
}

} // namespace mdblite
