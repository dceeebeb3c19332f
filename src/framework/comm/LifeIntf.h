#pragma once
// The framework's interfaces: loading, notification, life and idle tasks.
#include "ElementIntf.h"

namespace zq {

// ---- Loading, notification, life and idle tasks ----------------------------------------

// States answered by ISynchronizationAble::GetState.
enum TSyncState : int { ssNotLoaded = 0, ssLoaded = 1, ssStale = 2 };

struct ISynchronizationAble : IInterface
{
    ZQ_IID(IInterface, "{91DC0C0D-8B49-4948-BC9B-AC71ACACEA35}")
    // direction 0 loads from the store, 1 writes back
    virtual HResult Synchronize(int direction, IProgressTaskCallback *progress) = 0;
    virtual int GetState() = 0;
    virtual void SetState(int state) = 0;
    virtual bool IsOutdated() = 0;
};

// What a list read again whenever it is offered answers when the book counts the changes of the
// table it reads: it is read again only when that count moved since its last reading, and keeps its
// rows, and what was made of them (the search texts), otherwise.
struct IChangeAwareSynchronization : IInterface
{
    ZQ_IID(IInterface, "{32534B50-C470-49C9-A455-72FBC74CE123}")
    // S_OK: read (again); S_FALSE: nothing changed since the last reading, the rows were kept; a
    // failure as Synchronize's.
    virtual HResult SynchronizeIfChanged(IProgressTaskCallback *progress) = 0;
};

// Reads a list or folder again: only if it changed, when it can tell (IChangeAwareSynchronization),
// else whole. S_FALSE when the rows were kept.
HResult ReadAgainIfChanged(ISynchronizationAble *sync, IProgressTaskCallback *progress);

// Marker base of change sinks.
struct IElementAdviseSink : IInterface
{
    ZQ_IID(IInterface, "{41C96C58-74AD-44AE-BD0F-1FCEED526AFE}")
};

struct ICellsetAdviseSink : IElementAdviseSink
{
    ZQ_IID(IElementAdviseSink, "{F0D3EAF8-192A-43C8-A467-89C5FAA81E64}")
    virtual void RowsChanged() = 0;
    virtual void ColumnsChanged() = 0;
};

struct ICellsetConnectionPoint : IElement
{
    ZQ_IID(IElement, "{9D7C480F-9BD5-46C0-90C4-D057FEE53F09}")
    virtual bool Accepts(const Guid &sinkIID) = 0;
    virtual HResult Advise(ICellsetAdviseSink *sink) = 0;
    virtual HResult Unadvise(ICellsetAdviseSink *sink) = 0;
};

// A folder tree as the folders it shows see it: they add, rename and delete nodes through it, so
// that the folders touch no widget (widgets/TreeNode.h keeps the node conventions).
struct ITreeNodeSink : IInterface
{
    ZQ_IID(IInterface, "{630D5607-772B-4B2B-B4A6-574D9B008053}")
    // The first node, in the tree's order, that shows the element: two folders (IFolder) match by
    // GUID, anything else by identity. Null when the tree has none.
    virtual QTreeWidgetItem *FindNode(IInterface *element) = 0;
    virtual Ref<IImageListManager> GetImageListManager() = 0;
    // The element's node goes with its children; nothing when the tree shows none.
    virtual void RemoveNode(IInterface *element) = 0;
    virtual void RenameNode(IInterface *element, const QString &caption) = 0;
    // A node for child as the last below parent's node, with its image; false when the tree shows
    // no parent or shows child already.
    virtual bool AddChildNode(IInterface *parent, IInterface *child) = 0;
};

struct IUIConnectionPoint : IInterface
{
    ZQ_IID(IInterface, "{966D3F7D-6644-40B8-9C36-14B2FAD80BD8}")
    virtual bool Accepts(const Guid &sinkIID) = 0;
    virtual int Advise(const Ref<IInterface> &sink) = 0;
    virtual HResult Unadvise(IInterface *sink) = 0;
    virtual Ref<IInterfaceList> GetSinks() = 0;
};

struct ILifeManager : IInterface
{
    ZQ_IID(IInterface, "{F0B0F843-9F4D-42EC-BBE1-C2C3445DA470}")
    virtual HResult Register(const Ref<IInterface> &object) = 0;
    virtual HResult CloseAll() = 0;
    virtual HResult Close(ILifeManaged *object) = 0;
};

struct ILifeManaged : IInterface
{
    ZQ_IID(IInterface, "{438D5A36-7DDF-4FA7-A2F8-F34D9B8A9B07}")
    virtual Ref<IInterface> GetInstance() = 0;
    virtual HResult AttachTo(ILifeManager *manager) = 0;
    virtual HResult Close() = 0;
};

struct IIdleAdviseSink : IInterface
{
    ZQ_IID(IInterface, "{56F95F11-624B-43D2-9196-1DEABBBAF44E}")
    virtual HResult Step() = 0;
    virtual QString GetName() = 0;
    virtual uint32_t GetStartTick() = 0;
    virtual uint32_t GetEndTick() = 0;
    virtual uint8_t GetKind() = 0;
    virtual bool IsFinished() = 0;
};

struct IProgressTaskCallback : IInterface
{
    ZQ_IID(IInterface, "{175445DD-C619-4282-BA33-9AB22DA3C1DC}")
    virtual HResult BeginTask(const QString &caption) = 0;
    virtual HResult SetProgress(int64_t position, int64_t max, const QString &text) = 0;
    virtual HResult SetCount(int64_t count, const QString &text) = 0;
    virtual HResult Step(const QString &text) = 0;
    virtual bool IsCancelled() = 0;
    // Answers true in every implementation; no caller depends on it.
    virtual bool IsAvailable() = 0;
    virtual HResult EndTask() = 0;
};

} // namespace zq
