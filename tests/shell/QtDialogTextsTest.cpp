// Qt's own dialogs speak Chinese: the file dialog's labels, buttons, column heads, the kinds and
// sizes of the files and their dates as a Chinese desktop writes them.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

// Builds a folder holding one subfolder and one small file, opens Qt's own file dialog on it and
// reads back what the user would see: column heads, row texts, labels and buttons. The listing
// arrives through the event loop, so the test pumps events until the model reports the directory
// loaded before it reads the tree view. Column widths are measured on the dialog as it opened,
// with no resizing by the test.
class QtDialogTextsTest : public zq::test::MainWindowFixture
{
};

TEST_F(QtDialogTextsTest, FileDialogSpeaksChinese)
{
    QDir folder(dir.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("books/备份")));
    QFile file(folder.filePath(QStringLiteral("books/a.wdb")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(10, 'x'));
    file.close();

    QFileDialog dialog(window.get(), QStringLiteral("打开"), folder.filePath(QStringLiteral("books")));
    // The platform's native dialog has no Qt child widgets, so the findChild calls below would
    // have nothing to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    bool loaded = false;
    // Connected before events are pumped, so that the load signal is not missed.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&] { loaded = true; });
    dialog.show();
    QElapsedTimer clock;
    clock.start();
    // Waits at most five seconds; if nothing was loaded by then, the test goes on and the row
    // checks fail instead of hanging.
    while (!loaded && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    // Rows and heads are read through the view's own model, since rootIndex() belongs to that
    // model.
    QAbstractItemModel *shown = view->model();
    QStringList heads;
    for (int c = 0; c < shown->columnCount(); ++c)
        heads << shown->headerData(c, Qt::Horizontal).toString();
    const QModelIndex root = view->rootIndex();
    QStringList rows;
    for (int r = 0; r < shown->rowCount(root); ++r) {
        QStringList cells;
        for (int c = 0; c < shown->columnCount(root); ++c)
            cells << shown->index(r, c, root).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    EXPECT_EQ(heads, (QStringList{QStringLiteral("名称"), QStringLiteral("体积"), QStringLiteral("类型"),
                                  QStringLiteral("修改日期")}));
    // Fatal on a wrong count, because rows[0] and rows[1] are indexed below; the folder must come
    // before the file.
    ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    const QString when = QStringLiteral("\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}");
    // A folder has no size, so its empty cell leaves two spaces between the bars.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^备份 \\|  \\| 文件夹 \\| ") + when + QLatin1Char('$'))
                    .match(rows[0])
                    .hasMatch())
        << rows[0].toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^a\\.wdb \\| 10 字节 \\| .+ \\| ") + when + QLatin1Char('$'))
            .match(rows[1])
            .hasMatch())
        << rows[1].toStdString();

    // Every column can be read whole in the dialog as it opens.
    QHeaderView *header = view->header();
    const int dateColumn = 3;
    const QString date = shown->index(0, dateColumn, root).data().toString();
    EXPECT_GE(header->sectionSize(dateColumn), view->fontMetrics().horizontalAdvance(date));
    // The date column's right edge must lie inside the viewport, so no scrolling is needed to read
    // it.
    EXPECT_LE(header->sectionViewportPosition(dateColumn) + header->sectionSize(dateColumn),
              view->viewport()->width());

    QStringList labels;
    for (auto *l : dialog.findChildren<QLabel *>())
        labels << l->text();
    for (auto *b : dialog.findChildren<QPushButton *>())
        labels << b->text();
    // Three Latin letters in a row count as untranslated text; a shortcut such as (&O) passes.
    for (const QString &t : labels)
        EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << t.toStdString();
    EXPECT_TRUE(input::grabToPng(&dialog, QStringLiteral("file-dialog-%1x%2.png")
                                              .arg(QGuiApplication::primaryScreen()->size().width())
                                              .arg(QGuiApplication::primaryScreen()->size().height())));
}
