// A transaction through SQL_ATTR_AUTOCOMMIT and SQLEndTran.
#include "db/OdbcTransaction.h"

// Only the raw handle is kept, so this object must be gone before the DbConnection releases its
// handles.
OdbcTransaction::OdbcTransaction(const DbConnection& connection)
    : connection_(connection.connection()) {
    begun_ = succeeded(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                         SQL_IS_UINTEGER));
}

OdbcTransaction::~OdbcTransaction() {
    if (!begun_)
        return;
    // Rolled back first, because switching automatic commit back on would otherwise commit the
    // pending work.
    if (!committed_)
        SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
}

bool OdbcTransaction::commit() {
    // Never true without begun_; SQLEndTran is not called then.
    committed_ = begun_ && succeeded(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT));
    return committed_;
}

void OdbcTransaction::rollback() {
    if (begun_)
        SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
}
