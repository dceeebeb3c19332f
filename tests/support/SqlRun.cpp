/*
 * Runs a test's SQL and reports any result but S_OK as a test failure with the statement text; a
 * failed ASSERT_EQ ends the helper, not the calling test.
 */
#include "SqlRun.h"

#include <gtest/gtest.h>

namespace zq::test {

QVariant QueryBoundOrFail(ISqlDataConn &conn, const TBoundStatement &statement)
{
    QVariant v;
    EXPECT_EQ(conn.QueryBoundValue(statement, v), S_OK) << statement.Sql.toStdString();
    return v;
}

void ExecOrFail(ISqlDataConn &conn, const QString &sql)
{
    int rows = 0;
    ASSERT_EQ(conn.ExecuteSQL(sql, rows), S_OK) << sql.toStdString();
}

void ExecOrFail(ISqlDataConn &conn, const TBoundStatement &statement)
{
    int rows = 0;
    ASSERT_EQ(conn.ExecuteBoundSQL(statement, rows), S_OK) << statement.Sql.toStdString();
}

} // namespace zq::test
