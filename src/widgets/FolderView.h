#pragma once
// The navigation tree that mirrors the account book's folders and keeps in step with them through
// their connection points, and four small controls: a read-only list of element captions, a label
// that draws its action's image, a panel whose children event handlers can place, and an edit box
// with a grey prompt while it is empty.
#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "framework/comm/ElementIntf.h"
#include "framework/comm/LifeIntf.h"
#include "framework/comm/ProgramIntf.h"

namespace zq {

class TFolderTreeSink;

class TFolderView : public QTreeWidget
{
public:
    explicit TFolderView(QWidget *parent = nullptr);
    ~TFolderView() override;

    // Replaces the tree: the old root is detached, the new one built with only its top expanded.
    // The root's folders and theirs are read at once; the folders below them, which the first
    // screen does not show opened, a few at a time while the program is idle (a folder opened
    // before its turn is read then), so that a book with many folders opens at once.
    void SetRootNode(const Ref<IInterface> &root);
    // Whether folders below the first two levels are still to be read.
    bool HasPendingFolders() const { return !pending_.isEmpty(); }
    // Reads every pending folder now.
    void BuildPendingFolders();
    void SetImageListManager(const Ref<IImageListManager> &manager);
    Ref<IImageListManager> GetImageListManager() const { return images_; }
    // The first node in tree order that shows the element; null when none.
    QTreeWidgetItem *FindNode(IInterface *element);
    // Gives a folder node that has no children yet one child per sub-folder; false when it had
    // children or is no folder.
    bool FillFolderNode(QTreeWidgetItem *node, IProgressTaskCallback *progress);
    // The element of the node's menu (asked with the tree's sink GUID); 0 items given, 1 none.
    int GetContextMenuItems(QTreeWidgetItem *node, TMenuItemDynArray &items);
    // The tree as the folders see it.
    Ref<IInterface> Sink() const;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void detachRoot(IInterface *folder, int depth);
    void addRoot(const Ref<IInterface> &root);
    void buildChildren(QTreeWidgetItem *node, IInterface *folder, bool expand, int depth);
    // Reads the folder of a node left pending and builds its children.
    void buildPendingNode(QTreeWidgetItem *node);
    // One slice of the pending folders, then the next one later.
    void buildPendingSlice();
    void adviseAt(IInterface *element);

    Ref<IImageListManager> images_;
    bool changing_ = false;
    Ref<IInterface> root_;
    Ref<TFolderTreeSink> sink_;
    QList<Ref<IInterface>> pending_; // folders whose children are still to be read, in tree order
    QTimer *pendingTimer_ = nullptr;
};

// The SMS recipients box: the captions of a list of elements, at most four lines high.
class TElementListEdit : public QPlainTextEdit
{
public:
    explicit TElementListEdit(QWidget *parent = nullptr);
    void AddElements(IInterfaceList *elements);
    void ClearElements();
    bool HasElements() const;
    Ref<IInterfaceList> Elements() const { return elements_; }
    // Height of n text lines with the frame.
    int LinesHeight(int n) const;

private:
    void updateText();
    void fitLines();

    Ref<IInterfaceList> elements_;
    bool resizing_ = false;
};

// A label that draws the image of its action at its top left, the text beside it.
class TActiveLabel : public QLabel
{
public:
    explicit TActiveLabel(QWidget *parent = nullptr);
    QAction *Action() const { return action_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QAction> action_;
};

// A panel whose children can be placed by handlers; without them children keep their geometry.
class TLayer : public QWidget
{
public:
    explicit TLayer(QWidget *parent = nullptr);
    // Whether control1 goes before control2.
    std::function<bool(QWidget *control1, QWidget *control2)> OnCustomAlignInsertBefore;
    // Sets the control's new geometry inside the align rectangle.
    std::function<void(QWidget *control, QRect &geometry, QRect &alignRect)> OnCustomAlignPosition;
    // Places the children in the order the first handler gives, through the second.
    void Realign();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
};

// An edit box that shows a grey prompt while it is empty and has no focus.
class TBackgroundTextEdit : public QLineEdit
{
public:
    explicit TBackgroundTextEdit(QWidget *parent = nullptr);
    void SetBackgroundText(const QString &text);
    // Whether the prompt is painted now.
    bool ShowsBackgroundText() const { return !hasFocus() && text().isEmpty(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString backgroundText_;
};

} // namespace zq
