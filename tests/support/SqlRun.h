#pragma once
// Running a test's own SQL on a book's connection: a failure fails the test and names the text.
#include <QVariant>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/BoundStatement.h"

namespace zq::test {

QVariant QueryBoundOrFail(ISqlDataConn &conn, const TBoundStatement &statement);
void ExecOrFail(ISqlDataConn &conn, const QString &sql);
void ExecOrFail(ISqlDataConn &conn, const TBoundStatement &statement);

} // namespace zq::test
