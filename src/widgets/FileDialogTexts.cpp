#include "widgets/FileDialogTexts.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace zq {

namespace {

// The columns of QFileSystemModel.
enum { NameColumn, SizeColumn, TypeColumn, DateColumn };

class TChineseFileTexts : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        switch (index.column()) {
        case SizeColumn:
            return files->isDir(source) ? QString() : chinese.formattedDataSize(files->size(source));
        case TypeColumn:
            if (files->isDir(source))
                return files->fileInfo(source).isRoot() ? QStringLiteral("驱动器") : QStringLiteral("文件夹");
            break;
        case DateColumn: {
            const QDateTime at = files->lastModified(source);
            return at.isValid() ? chinese.toString(at, QStringLiteral("yyyy/M/d HH:mm")) : QString();
        }
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

class TFileDialogWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                UseChineseFileTexts(dialog);
        return false;
    }
};

} // namespace

void UseChineseFileTexts(QFileDialog *dialog)
{
    // A native dialog has no model of ours to dress; the desktop speaks its own language there.
    if (!dialog->findChild<QFileSystemModel *>() || dynamic_cast<TChineseFileTexts *>(dialog->proxyModel()))
        return;
    dialog->setProxyModel(new TChineseFileTexts(dialog));
    // Wide enough for the whole date, size and kind (not "17 Dec…"); measured from the font, not
    // from the rows, which a large folder would make slow.
    if (auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics fm = view->fontMetrics();
        const int pad = 3 * fm.averageCharWidth();
        view->header()->resizeSection(SizeColumn, fm.horizontalAdvance(QStringLiteral("1023.99 KB")) + pad);
        view->header()->resizeSection(TypeColumn,
                                      fm.horizontalAdvance(QStringLiteral("Microsoft Works 文档")) + pad);
        view->header()->resizeSection(DateColumn,
                                      fm.horizontalAdvance(QStringLiteral("2026/12/17 23:59")) + pad);
        // The name takes what is left, so the date is never pushed out of sight.
        view->header()->setStretchLastSection(false);
        view->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    }
}

void InstallChineseFileDialogs()
{
    static TFileDialogWatcher *watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new TFileDialogWatcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace zq
