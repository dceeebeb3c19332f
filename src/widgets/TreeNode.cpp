/*
 * Ties tree items to program elements by storing a weak reference and an image index in the item's
 * data for column 0. AddTreeNode fills an item from its element, FindTreeNode searches the other
 * way, and the sink's methods use such lookups to remove, rename or add items.
 */
#include "TreeNode.h"

#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace zq {

namespace {

struct TTreeNodeData
{
    // Weak, so a tree does not keep its elements alive.
    WeakRef<IInterface> element;
};

constexpr int ElementRole = Qt::UserRole + 0x5A1;
constexpr int ImageRole = Qt::UserRole + 0x5A2;

} // namespace

} // namespace zq

// Must stand at global scope and before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(zq::TTreeNodeData)

namespace zq {

Ref<IInterface> TreeNodeElement(const QTreeWidgetItem *node)
{
    if (!node)
        return {};
    const QVariant v = node->data(0, ElementRole);
    // Null when nothing was stored or the element has since been released.
    return v.canConvert<TTreeNodeData>() ? v.value<TTreeNodeData>().element.lock() : Ref<IInterface>();
}

void SetTreeNodeElement(QTreeWidgetItem *node, IInterface *element)
{
    if (!node)
        return;
    TTreeNodeData d;
    // One object can be reached through different interface pointers; identity() reduces them to
    // one that can be compared.
    d.element = WeakRef<IInterface>(identity(element).get());
    node->setData(0, ElementRole, QVariant::fromValue(d));
}

int TreeNodeImage(const QTreeWidgetItem *node)
{
    if (!node)
        return -1;
    const QVariant v = node->data(0, ImageRole);
    // Tells an index never set (-1) from a stored 0.
    return v.isValid() ? v.toInt() : -1;
}

void SetTreeNodeImage(QTreeWidgetItem *node, IImageListManager *images, int index)
{
    if (!node)
        return;
    node->setData(0, ImageRole, index);
    QIcon icon;
    if (images && index >= 0) {
        const QList<QPixmap> list = images->GetImageList();
        if (index < list.size())
            icon = QIcon(list[index]);
    }
    // An index without a picture sets an empty icon, which clears the former one; the index itself
    // stays stored.
    node->setIcon(0, icon);
}

QTreeWidgetItem *AddTreeNode(QTreeWidgetItem *parent, IInterface *element, IImageListManager *images)
{
    // Without a parent the item belongs to the caller until it is put into a tree.
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    auto e = query<IElement>(element);
    node->setText(0, e ? e->GetCaption() : QString());
    SetTreeNodeElement(node, element);
    const int index = images && query<IImageAble>(element) ? images->GetImageIndex(element) : -1;
    SetTreeNodeImage(node, images, index);
    return node;
}

bool SameTreeElement(IInterface *a, IInterface *b)
{
    if (!a || !b)
        return false;
    // Folders match by ID, so two objects for the same folder count as equal; anything else must
    // be the same object.
    auto fa = query<IFolder>(a);
    auto fb = query<IFolder>(b);
    if (fa && fb)
        return fa->GetID() == fb->GetID();
    return identity(a).get() == identity(b).get();
}

QTreeWidgetItem *FindTreeNode(QTreeWidgetItem *parent, IInterface *element)
{
    if (!parent || !element)
        return nullptr;
    // Depth first, the node before its children. A node whose element is gone cannot match, but
    // its children are still searched.
    if (Ref<IInterface> e = TreeNodeElement(parent); e && SameTreeElement(e.get(), element))
        return parent;
    for (int i = 0; i < parent->childCount(); ++i)
        if (QTreeWidgetItem *hit = FindTreeNode(parent->child(i), element))
            return hit;
    return nullptr;
}

QTreeWidgetItem *FindTreeNode(QTreeWidget *tree, IInterface *element)
{
    if (!tree)
        return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *hit = FindTreeNode(tree->topLevelItem(i), element))
            return hit;
    return nullptr;
}

void TTreeNodeSink::RemoveNode(IInterface *element)
{
    // Deleting the item also takes it out of the tree with all its children; a null result is
    // harmless.
    delete FindNode(element);
}

void TTreeNodeSink::RenameNode(IInterface *element, const QString &caption)
{
    if (QTreeWidgetItem *node = FindNode(element))
        node->setText(0, caption);
}

bool TTreeNodeSink::AddChildNode(IInterface *parent, IInterface *child)
{
    QTreeWidgetItem *node = FindNode(parent);
    // Refuses a missing parent, one outside a tree, and a child that already has a node, so no
    // element is added twice.
    if (!node || !node->treeWidget() || FindNode(child))
        return false;
    AddTreeNode(node, child, GetImageListManager().get());
    return true;
}

} // namespace zq
