#pragma once
// How a folder tree's nodes carry their elements, shared by the tree and by the folders that add,
// rename and delete nodes of the trees advised at them.
#include "framework/comm/ProgramIntf.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace zq {

// The element a node stands for. The node holds it weakly: the account book's folder tree keeps
// the elements alive, and a node must not keep a closed book's folder.
Ref<IInterface> TreeNodeElement(const QTreeWidgetItem *node);
void SetTreeNodeElement(QTreeWidgetItem *node, IInterface *element);

// The node's image: an index into the manager's list (-1 none), shown as the node's icon.
int TreeNodeImage(const QTreeWidgetItem *node);
void SetTreeNodeImage(QTreeWidgetItem *node, IImageListManager *images, int index);

// A new last child of parent for the element: its caption, the element, and the image the
// manager gives it (-1 without a manager or when the element has none).
QTreeWidgetItem *AddTreeNode(QTreeWidgetItem *parent, IInterface *element, IImageListManager *images);

// Whether two elements are the same for a tree: two folders with one GUID (a folder loaded a
// second time is another object), otherwise the same object.
bool SameTreeElement(IInterface *a, IInterface *b);

// The first node below parent (depth first, in order, parent included) that shows the element.
QTreeWidgetItem *FindTreeNode(QTreeWidgetItem *parent, IInterface *element);
// The first node of the tree that shows the element.
QTreeWidgetItem *FindTreeNode(QTreeWidget *tree, IInterface *element);

// A tree's sink: the folders' node edits made through its FindNode and its images.
class TTreeNodeSink : public ITreeNodeSink
{
public:
    void RemoveNode(IInterface *element) override;
    void RenameNode(IInterface *element, const QString &caption) override;
    bool AddChildNode(IInterface *parent, IInterface *child) override;
};

} // namespace zq
