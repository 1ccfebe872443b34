// One transaction on an operation's connection: the statements run between
// its making and commit() are kept all or none.  The connection leaves the
// driver's automatic commit while the object lives; whatever way the
// operation leaves, what was not committed is rolled back and automatic
// commit is turned on again.  It uses only SQL_ATTR_AUTOCOMMIT and
// SQLEndTran, which every ODBC driver that writes has.
#pragma once

#include "db/DbConnection.h"

class OdbcTransaction {
public:
    // Turns automatic commit off.  begun() says whether the driver agreed.
    explicit OdbcTransaction(const DbConnection& connection);
    // Rolls back what was not committed; automatic commit on again.
    ~OdbcTransaction();
    OdbcTransaction(const OdbcTransaction&) = delete;
    OdbcTransaction& operator=(const OdbcTransaction&) = delete;

    bool begun() const { return begun_; }
    // Commits; true when the driver did.  After a failed commit the
    // destructor still rolls back.
    bool commit();
    // Rolls back what was done so far; the next statement begins anew.
    void rollback();

private:
    SQLHDBC connection_;
    bool begun_ = false;
    bool committed_ = false;
};
