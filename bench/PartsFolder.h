#pragma once
// The parts folder of the large book as the selection dialog and the parts tree show it: a copy of
// the book with every part filed at the root, so that one folder lists them all.
#include <QFile>

#include <cstdio>

#include "accountbook/zqAccountBook.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/MasterDataServices.h"
#include "framework/comm/UniqueElement.h"
#include "tools/ToolUser.h"

namespace zq::bench {

// A copy of the book at copy with every part in the root folder, logged in; null (with a message)
// when it cannot be made.
inline Ref<ISqlAccountBookElement> OpenWithPartsAtRoot(const QString &file, const QString &copy)
{
    if (!QFile::copy(file, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(file));
        return {};
    }
    auto b = make<TFilezqAccountBookElement>(copy);
    b->SetID(GUID_AccountBookElement);
    Ref<ISqlAccountBookElement> open(static_cast<IZqAccountBookElement *>(b.get()));
    auto conn = open->GetSqlDataConn();
    if (!conn)
        return {};
    // The copy is ours: every part goes to the root folder.
    if (conn->ExecuteBatch(conn->JoinStatements({QStringLiteral("update EWare set PathIID=%1")
                                                     .arg(conn->GetDialect().GuidToSQL(GUID_ModuleWare))})) !=
        S_OK)
        return {};
    open->Login(Ref<IAccountElement>(make<zq::TToolUser>()), nullptr);
    return open;
}

// The root parts folder of the book, its rows read.
inline Ref<IInterface> LoadPartsFolder(ISqlAccountBookElement *book)
{
    Ref<IInterface> folder = MasterDataServices().NewTopElement(book, GUID_ModuleWare);
    query<IAccountBookSyntax>(folder)->SetAccountBook(book);
    EnsureElementLoaded(folder.get(), nullptr);
    return folder;
}

} // namespace zq::bench
