#include "FileBookOpening.h"

#include <QDir>
#include <QFileInfo>

#include "BookFileTools.h"
#include "zqAccountBook.h"
#include "framework/comm/Format.h"
#include "framework/comm/ProgramIntf.h"

namespace zq {

namespace {

const QString notABook = QStringLiteral("该文件不是帐套文件或帐套文件版本不正确");

} // namespace

Ref<ISqlAccountBookElement> OpenFileBookAsIs(const QString &path)
{
    if (path.isEmpty())
        return {};
    Ref<TFilezqAccountBookElement> book = make<TFilezqAccountBookElement>();
    book->SetID(GUID_AccountBookElement);
    book->SetDataFile(path);
    // There is no workgroup file: the data file's own permissions protect it.
    Ref<ISqlAccountBookElement> result(static_cast<ISqlAccountBookElement *>(book.get()));
    if (!result->IsOwnDatabase()) {
        result->Close();
        return {};
    }
    return result;
}

namespace {

// The checks of the opening (the pages too with structure), then the book as it is.
TFileBookOpening openChecked(const QString &path, bool structure, TBookFileCheck &check)
{
    TFileBookOpening opening;
    check = CheckBookFile(path, nullptr, structure);
    if (!check.ok()) {
        opening.Caption = check.caption;
        opening.Text = check.text;
        opening.Icon = MB_ICONERROR;
        return opening;
    }
    opening.Book = OpenFileBookAsIs(path);
    if (!opening.Book) {
        opening.Caption = QStringLiteral("文件类型错误");
        opening.Text = notABook;
        opening.Icon = MB_OK;
    }
    return opening;
}

} // namespace

TFileBookOpening OpenFileBookForUse(const QString &path)
{
    // The pages of a large book are checked on a worker thread from the login dialog on, and
    // nothing waits for it: damage found is told when the check ends. Everything else is looked
    // at now. What a tool killed midway left beside the book goes first.
    RemoveBookToolLeftovers(path);
    const bool large = QFileInfo(path).size() > LargeBookBytes;
    TBookFileCheck check;
    TFileBookOpening opening = openChecked(path, !large, check);
    auto *file = dynamic_cast<TFileAccountBookElement *>(opening.Book.get());
    if (file && check.damaged) {
        file->SetForceReadOnly(true);
        opening.Caption = check.caption;
        opening.Text = check.text;
        opening.Icon = MB_ICONWARNING;
    } else if (file && large) {
        file->StartFileCheck();
    }
    return opening;
}

TFileBookOpening LookAtBookFile(const QString &path)
{
    TBookFileCheck check;
    TFileBookOpening look = openChecked(path, false, check);
    if (Ref<ISqlAccountBookElement> book = std::exchange(look.Book, {}))
        book->Close();
    return look;
}

TBookFileTest TestBookFile(const QString &path, IProgressTaskCallback *progress)
{
    TBookFileTest test;
    const QString failed = Format(QStringLiteral("数据文件测试错误:%s"), {path}) + QStringLiteral("\r\n\r\n");
    // The whole file is checked, as opening a book for use checks it, here to the last page.
    const TBookFileCheck check = CheckBookFile(path, progress, true);
    if (check.damaged) {
        // The test opens nothing: it says what was found and what to do, not how the book opens.
        test.Text =
            failed + Format(QStringLiteral("帐套文件 %s 已损坏:\r\n%s\r\n\r\n请先备份该文件,然后用帐套"
                                           "工具菜单中的\"帐套重建(&N)...\"重建帐套,或从备份恢复。"),
                            {QDir::toNativeSeparators(path), check.problems});
        return test;
    }
    if (!check.text.isEmpty() || !check.checked) {
        test.Text =
            failed + (check.text.isEmpty() ? QStringLiteral("检查被中止,数据文件没有检查完。") : check.text);
        return test;
    }
    Ref<ISqlAccountBookElement> book = OpenFileBookAsIs(path);
    if (!book) {
        test.Text = failed + notABook;
        return test;
    }
    const QString version = book->GetVersion();
    book->Close();
    test.Correct = true;
    test.Text = Format(QStringLiteral("配件销售数据:%0:s\r\n版本%1:s\r\n数据文件测试正确"), {path, version});
    return test;
}

} // namespace zq
