#pragma once
// The catalogue of the framework's interfaces. The GUIDs are data: objects are asked for
// interfaces by GUID, and kind and icon-set GUIDs are compared. Methods keep their slot
// order; an interface whose methods are not listed here gets them where it is built.
#include <functional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Currency.h"
#include "InterfaceList.h"

class QAction;
class QPixmap;
class QPoint;
class QWidget;
class QDomElement;
class QMimeData;
class QFontMetrics;
class QPainter;
class QRect;
class QTreeWidgetItem;

namespace zq {

struct IProgressTaskCallback;
struct ISynchronizationAble;
struct IUIConnectionPoint;
struct ISqlAccountBookElement;
struct IAccountBookSyntax;
struct IElement;
struct ILifeManaged;
struct IFolder;
struct ICollection;
struct TFilterListItem;
struct IRecordset;
struct IFilterAble;
struct IImageListManager;

using TGUIDs = QList<Guid>;
// Fresh menu items that the caller takes over (and deletes).
using TMenuItemDynArray = QList<QAction *>;
using TNotifyEvent = std::function<void()>;

// ---- Identity, elements and their lists ------------------------------------------------

struct IUniqueObject : IInterface
{
    ZQ_IID(IInterface, "{D30DAE80-D3F8-41CC-A155-0AEAF6B52E4E}")
    virtual Guid GetID() = 0;
};

// Operation objects refuse a controller without it ("%s类不支持IParentUniqueElement接口").
struct IParentUniqueElement : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{0CFBE399-3440-4E03-B086-1E3AFE81D875}")
    // The implementing object's class, used to read per-class settings.
    virtual QString GetClassType() = 0;
};

struct IElement : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{C57EBF15-0310-4F83-9C6D-4D0DD06A24BE}")
    virtual QString GetCaption() = 0;
    virtual QString GetHint() = 0;        // tooltip and link title
    virtual QString GetTypeCaption() = 0; // kind of element, e.g. "文件夹", "网页", "权限项"
};

struct IHrefElement : IElement
{
    ZQ_IID(IElement, "{2B8EA4BD-1356-4130-AAC5-410279C169B5}")
    virtual QString GetHref() = 0;     // element path
    virtual QString GetImageURL() = 0; // icon URL for HTML pages
};

struct IRefreshElement : IElement
{
    ZQ_IID(IElement, "{7DD34C87-1AB5-4456-B398-C82584775058}")
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
};

// What GetViewKind answers.
enum TViewKind : int { vkURL = -1, vkHtml = 0, vkCellSet = 1 };

struct IViewElement : IRefreshElement
{
    ZQ_IID(IRefreshElement, "{ACFD3739-1250-4BD9-A678-9E67C2B61052}")
    virtual int GetViewKind() = 0;
    // The URL or HTML text, or an interface wrapped in the variant (Ref<IInterface>).
    virtual QVariant GetViewContent() = 0;
    virtual Guid GetKindID() = 0;
    virtual Ref<IUIConnectionPoint> GetConnectionPoint() = 0;
};

struct IHtmlAble : IInterface
{
    ZQ_IID(IInterface, "{E450E59C-E23E-44CD-AA02-76E11FE56C91}")
    virtual HResult GetHtml(IProgressTaskCallback *progress, QString &html) = 0;
};

// IHtmlPage carries the same GUID as IRoute: an object implements one or the other,
// never both. Both are asked for by this one GUID; a caller that holds an object which
// may be either tells them apart by the object's kind (a route is only ever reached
// through the main window, never through an element).
struct IHtmlPage : IElement
{
    ZQ_IID(IElement, "{374272E2-ECA4-4751-AD0C-83A0F1DF1383}")
    virtual QString GetPageHtml() = 0;
};

struct ICollection : IElement
{
    ZQ_IID(IElement, "{4F6E5FE4-B037-4F15-A9DE-F595B61BE0CF}")
    // The children; not loaded on demand.
    virtual Ref<IInterfaceList> GetItems() = 0;
};

struct IInnerElement : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{EC7345B7-AB2F-4B06-9F25-6F28BDEE5DCC}")
    // The collections that contain the element (weak back-links).
    virtual Ref<IInterfaceList> GetOwners() = 0;
};

struct IListItem : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{DF554C62-017A-43D1-8651-D354C64FFC11}")
    virtual int GetColCount() = 0;
    virtual QString GetColCaption(int column) = 0;
    // Empty string outside the columns.
    virtual QVariant GetColValue(int column) = 0;
};

struct IListItemEx : IListItem
{
    ZQ_IID(IListItem, "{3D99E47A-07E9-4824-A1DB-4A45E103A9F0}")
    virtual int GetColumnHidden(int column) = 0; // 0 visible by default, -1 hidden
    virtual int GetColFlags(int column) = 0;     // cell flags
};

struct ISimpleFolder : IRefreshElement
{
    ZQ_IID(IRefreshElement, "{12F88397-8FF6-47B5-B9F9-437AF9D76273}")
    virtual Ref<IInterfaceList> GetItems() = 0;
    virtual bool HasItems() = 0;
};

struct IFolder : IElement
{
    ZQ_IID(IElement, "{E0B5DBF6-4F2E-481C-891B-BEAA3AFA5F64}")
    virtual Ref<IFolder> GetParentFolder() = 0; // null at the top
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    virtual HResult Rename(const QString &name) = 0;
    virtual HResult RenameByPrompt() = 0;
    virtual HResult DeleteFolder(bool silent) = 0; // the folder's own row only
    virtual Ref<ICollection> GetChildFolders() = 0;
    virtual Ref<ICollection> GetChildItems() = 0;
    // The folder as a list row.
    virtual int GetColCount() = 0;
    virtual QString GetColCaption(int column) = 0;
    virtual QVariant GetColValue(int column) = 0;
    virtual int GetColumnHidden(int column) = 0; // 0 shown, -1 hidden
};

struct IPathFolder : IElement
{
    ZQ_IID(IElement, "{7BA3CE64-3123-4BD6-9E51-E6001ABAD7A0}")
    virtual Ref<IPathFolder> GetParentFolder() = 0;
    virtual bool IsRoot() = 0;
};

// The two child lists of a database folder: its sub-folders and the records filed in it.
struct IFolderChildList : ICollection
{
    ZQ_IID(ICollection, "{56EEC5ED-C901-4C80-8C21-ACADC4044B6E}")
    virtual bool IsFolderChildList() = 0; // always true
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    virtual Ref<IFilterAble> GetFilterAble() = 0;
    // Deletes the loaded items silently, last first; a refusal stops and gives its reason.
    virtual HResult DeleteAll(QString &reason) = 0;
    // Takes the elements out of the loaded list (by identity or GUID); owners stay.
    virtual HResult RemoveItems(const QList<Ref<IInterface>> &elements) = 0;
    // Appends the elements and registers the folder among their owners.
    virtual HResult AddItems(const QList<Ref<IInterface>> &elements) = 0;
    // Asks for and creates new items: the new sub-folder (IFolder), or an IInterfaceList of the
    // new records; null when nothing was created.
    virtual Ref<IInterface> NewItems() = 0;
    virtual QString GetItemTypeCaption() = 0;
};

// Marks a root folder, which cannot be deleted.
struct IRootFolder : IInterface
{
    ZQ_IID(IInterface, "{E6C5C7CD-516A-4470-B33D-451C451FA005}")
};

struct IPathTextAble : IInterface
{
    ZQ_IID(IInterface, "{2A48978C-DF27-4CE4-83F3-745F946D727B}")
    virtual QString GetCaption() = 0;
    virtual QString GetPathText() = 0; // folder names from the root joined by "\"
};

struct IImageAble : IInterface
{
    ZQ_IID(IInterface, "{97343889-501C-46C0-9DAC-6745BB3F61E9}")
    virtual Guid GetImageKindID() = 0;
    virtual int GetImageIndex() = 0;
};

struct IRefreshAble : IInterface
{
    ZQ_IID(IInterface, "{BFD9B763-407E-43D0-A7BF-3C07073B43E3}")
    virtual HResult Refresh() = 0;
};

struct IShortCutElement : IElement
{
    ZQ_IID(IElement, "{0BE29FAA-CF1C-405B-A516-51EC901635E4}")
    virtual HResult OpenTarget(Ref<IInterface> &target) = 0;
};

struct ISumAble : IInterface
{
    ZQ_IID(IInterface, "{4A1EF7B3-EF2F-40F7-A3C8-CD5ADB46535B}")
    virtual Currency GetSum() = 0;
};

struct IContextMenuAble : IInterface
{
    ZQ_IID(IInterface, "{E60C7C5A-EA88-4912-BEA1-012D37CE28EF}")
    virtual HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) = 0;
};

struct IFilterAble : IInterface
{
    ZQ_IID(IInterface, "{AE6ADE05-7DAA-4997-B6C6-CD59DBCC51FA}")
    virtual HResult Filter(const QString &text, IProgressTaskCallback *progress,
                           Ref<IInterfaceList> &list) = 0;
    virtual HResult Find(const Guid &id, IProgressTaskCallback *progress, Ref<IInterface> &element) = 0;
    virtual HResult FindLoaded(const Guid &id, Ref<IInterface> &element) = 0;
};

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

// A folder tree as the folders it shows see it: they find the node of a folder to add, rename or
// delete child nodes (TreeNode.h keeps the node conventions), with icons from the tree's images.
struct ITreeNodeSink : IInterface
{
    ZQ_IID(IInterface, "{630D5607-772B-4B2B-B4A6-574D9B008053}")
    // The first node, in the tree's order, that shows the element: two folders (IFolder) match by
    // GUID, anything else by identity. Null when the tree has none.
    virtual QTreeWidgetItem *FindNode(IInterface *element) = 0;
    virtual Ref<IImageListManager> GetImageListManager() = 0;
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

// ---- Element paths, navigation and pools -----------------------------------------------

struct ISyntax : IInterface
{
    ZQ_IID(IInterface, "{CA3574E2-B7C7-45D6-8204-B921F638DA2E}")
    // One path component; element is null when no child matches.
    virtual HResult Resolve(const QString &component, Ref<IInterface> &element) = 0;
    virtual uint32_t GetAccessTick() = 0;
};

struct ITopSyntax : ISyntax
{
    ZQ_IID(ISyntax, "{C53E62CD-A57A-4195-B672-0A03D098A7C6}")
    virtual HResult Clear() = 0;
    virtual HResult Find(const Guid &id, Ref<IInterface> &element) = 0;
    virtual Ref<IInterfaceList> GetElements() = 0;
    virtual HResult Add(IUniqueObject *element) = 0;
};

struct ISyntaxManage : IInterface
{
    ZQ_IID(IInterface, "{8738F359-0EAC-4582-825A-0B7F9EB55EA4}")
    virtual HResult Resolve(const QString &path, Ref<IInterface> &element) = 0;
    virtual HResult Register(const Ref<IInterface> &element, bool publish) = 0;
    virtual HResult Publish(const Guid &id, bool publish) = 0; // 0 found, 1 not found
    virtual Ref<IInterfaceList> GetTopElements() = 0;
    virtual Ref<IInterfaceList> GetResolvedElements() = 0;
    virtual HResult Clear() = 0;
};

struct IAccountBookSyntax : IInterface
{
    ZQ_IID(IInterface, "{B013E312-BE6F-4F9F-811F-6CC08F08D783}")
    virtual Ref<ISqlAccountBookElement> GetAccountBook() = 0; // null when detached
    virtual HResult SetAccountBook(ISqlAccountBookElement *book) = 0;
};

struct IBuffPool : ICollection
{
    ZQ_IID(ICollection, "{D979ED65-0B1C-4B28-9A23-84C7673A1B29}")
    virtual HResult Find(const Guid &id, Ref<IInterface> &element) = 0;
};

// Shares its GUID with IHtmlPage (see there).
struct IRoute : IInterface
{
    ZQ_IID(IInterface, "{374272E2-ECA4-4751-AD0C-83A0F1DF1383}")
    virtual bool IsAtFirst() = 0;
    virtual bool IsAtLast() = 0;
    virtual HResult Remove(IInterface *element) = 0;
    virtual HResult Clear() = 0;
    virtual HResult Back(int steps, bool move, Ref<IInterface> &element) = 0;
    virtual HResult Forward(int steps, bool move, Ref<IInterface> &element) = 0;
    virtual HResult GoLast(Ref<IInterface> &element) = 0;
    virtual HResult GetCurrent(Ref<IInterface> &element) = 0;
    virtual HResult Go(const Ref<IInterface> &element) = 0;
    virtual HResult RefreshAll() = 0;
    virtual HResult RefreshByHref(const QString &href) = 0;
    virtual void SetOnChange(TNotifyEvent notify) = 0;
    virtual void SetOnChanging(TNotifyEvent notify) = 0;
    virtual TMenuItemDynArray GetBackMenuItems() = 0;
    virtual TMenuItemDynArray GetForwardMenuItems() = 0;
};

struct ISearchAble : IInterface
{
    ZQ_IID(IInterface, "{CF681636-E1A1-48D3-AE2D-4B1A95DEE874}")
    virtual QString GetCaption() = 0;
    virtual HResult Search(const QString &text, bool fuzzy, Ref<IInterface> &result,
                           IProgressTaskCallback *progress) = 0;
};

struct ISearchMatchAble : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{E0E6CD76-7086-4AFB-9436-4B1706BA476D}")
    virtual bool MatchesSearch(const QString &keyword) = 0;
};

struct IDropAble : IInterface
{
    ZQ_IID(IInterface, "{959077CF-8842-4FDF-966C-C26E0A7F71D1}")
    // The drop effect offered for data (Qt::DropAction values); 0 refuses.
    virtual int DragOver(const QMimeData *data) = 0;
    virtual HResult Drop(const QMimeData *data, int effect) = 0;
};

// ---- Actions and editing ------------------------------------------------------------------

struct INewable : IInterface
{
    ZQ_IID(IInterface, "{B288A9C8-F7C5-47E9-807A-980A882DE867}")
    virtual HResult New(Ref<IInterface> &element) = 0;
    virtual QString GetNewCaption() = 0;
};

struct IEditable : IInterface
{
    ZQ_IID(IInterface, "{12787E7E-946F-4771-A6E3-D5448F35AB1F}")
    virtual HResult Edit() = 0;
};

struct IDelAble : IInterface
{
    ZQ_IID(IInterface, "{7931CFBB-E82B-41B2-9425-65E528FB3D36}")
    virtual bool CanDelete(QString &reason) = 0;
    virtual HResult Delete(bool silent) = 0; // 0 done, 1 refused or cancelled
};

struct IPostAble : IInterface
{
    ZQ_IID(IInterface, "{93E0ECDE-A213-45C0-ABBC-3750409DDEF1}")
    virtual HResult Post(bool silent) = 0;
};

struct IRecheckAble : IInterface
{
    ZQ_IID(IInterface, "{407009EE-6618-4F33-BD47-DCF3B2DCE8F2}")
    virtual bool CanRecheck(QString &reason) = 0;
    virtual HResult Recheck(bool silent) = 0;
};

struct IUnCheckAble : IInterface
{
    ZQ_IID(IInterface, "{A3233360-85A6-4A08-89DF-94E2CD6565C1}")
    virtual bool CanUnCheck(QString &reason) = 0;
    virtual HResult UnCheck(bool silent) = 0;
};

struct IRedable : IInterface
{
    ZQ_IID(IInterface, "{F3F5F330-D3AA-4BC6-B182-824D9C8F31B3}")
    virtual HResult Red(bool silent) = 0;
};

struct IInvalidAble : IInterface
{
    ZQ_IID(IInterface, "{F05C3FB6-FB5D-41C9-9943-0581757C3991}")
    virtual HResult InValid(bool silent) = 0;
};

struct IHideAble : IInterface
{
    ZQ_IID(IInterface, "{20C00518-6D29-4525-BD2F-CA4DCD264B92}")
    virtual HResult Hide() = 0;
};

struct IDisHideAble : IInterface
{
    ZQ_IID(IInterface, "{B20F6BF2-DDF2-4A3D-98B4-240A6EA5B5B9}")
    virtual HResult DisHide() = 0;
};

struct IResetPassAble : IInterface
{
    ZQ_IID(IInterface, "{C21656FD-13B4-48E7-8804-814CB6265490}")
    virtual HResult ResetPassword() = 0;
};

struct ICopyAble : IInterface
{
    ZQ_IID(IInterface, "{DBCE7769-7D13-4187-8EC5-93777B5330DF}")
    virtual HResult CopyToClipboard() = 0;
};

struct IAddCommentAble : IInterface
{
    ZQ_IID(IInterface, "{77A71094-412A-479B-8B82-A407A24B0EEC}")
    virtual bool CanAddComment(QString &reason) = 0;
    virtual HResult AddComment() = 0;
};

struct IAuthorityAble : IInterface
{
    ZQ_IID(IInterface, "{0088D244-71D9-4D5B-9A13-64CF7E9A92C3}")
    virtual Guid GetAuthorityID() = 0;
    virtual int GetActionRightBit(int action) = 0; // -1 none
};

struct IEditDialog;

struct IFormEditAble : IInterface
{
    ZQ_IID(IInterface, "{C0A4082F-D5D4-46DA-B62C-5EB74F5720DE}")
    virtual Guid GetID() = 0;
    virtual void SetID(const Guid &id) = 0;
    virtual void ResetFields() = 0;
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    virtual HResult EditWith(bool &again, IEditDialog *editor) = 0;
    virtual Ref<IEditDialog> CreateEditor() = 0;
};

// Results of ShowForEdit / ShowForNew.
enum TEditResult : int { erCancelled = 0, erSaved = 2, erSavedAndNew = 3 };

struct IEditDialog : IInterface
{
    ZQ_IID(IInterface, "{E57BD89F-D12F-4B18-B67A-1325569E6FB9}")
    virtual Guid GetDialogGroupID() = 0;
    virtual HResult LoadFromElement(IInterface *element) = 0;
    virtual HResult SaveToElement(IInterface *element) = 0;
    virtual int ShowForEdit() = 0;
    virtual int ShowForNew() = 0;
};

struct IVoucherElement : IHrefElement
{
    ZQ_IID(IHrefElement, "{19BEADA7-6086-44C9-ACF1-DD3BEBA78626}")
    virtual QString GetSN() = 0;
    virtual double GetVrDate() = 0; // TDateTime
    virtual int GetStatus() = 0;
    virtual QString GetComments() = 0;
    virtual QString GetCreatorName() = 0;
    virtual double GetCreateTime() = 0; // TDateTime
    virtual Guid GetCreatorID() = 0;
};

// The fields of the last entry an entry form carries into the next one.
struct IHoldMenuAble : IInterface
{
    ZQ_IID(IInterface, "{9ACC3B8F-726A-4540-BCD7-90578CD8F23F}")
    virtual QString GetHoldKey() = 0;
    virtual QString GetHoldItemCaption(int index) = 0;
    virtual bool GetHoldItemDefault(int index) = 0;
    virtual int GetHoldItemCount() = 0;
};

// ---- Rights, rows, XML and web -----------------------------------------------------------

struct IAuthorityElement : IElement
{
    ZQ_IID(IElement, "{4DF6092F-B5B5-4B45-9281-A1B0AAA5A3CA}")
    virtual uint32_t GetMask() = 0;
    virtual void SetMask(uint32_t mask) = 0;
    virtual QStringList GetActionCaptions() = 0;
    virtual bool IsAccessible() = 0;
    virtual QString GetGroupCaption() = 0;
};
using TAuthorityElementDynArray = QList<Ref<IAuthorityElement>>;

struct IRow : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{3CF74F76-3CBB-4E89-B7A2-704D0B546140}")
    virtual QString GetCaption() = 0;
    virtual int GetColCount() = 0;
    virtual QString GetColCaption(int column) = 0;
    virtual int GetColFlags(int column) = 0;
    virtual int GetColEditStyle(int column) = 0;
    virtual QVariant GetColValue(int column) = 0;
    virtual void SetColValue(int column, const QVariant &value) = 0;
    virtual bool IsFilled() = 0;
    virtual bool Validate(int &column) = 0;
    virtual void Clear() = 0;
};

struct IRowEx : IRow
{
    ZQ_IID(IRow, "{F8080DFB-6025-4D9D-8279-1C51E1D3CAD7}")
    virtual QString GetColHint(int column) = 0;
};

struct IRowColor : IRow
{
    ZQ_IID(IRow, "{8C600D8B-774D-4D3F-AA97-4E52597EBC9E}")
    virtual uint32_t GetColColor(int column) = 0; // 0x00BBGGRR
};

// The editable lines behind the document line grid; columns and rows count from 0.
struct IRowSet : ICollection
{
    ZQ_IID(ICollection, "{0EDDB195-476A-4BB6-8AFF-133585E705F0}")
    virtual HResult PasteRows(int index, IInterfaceList *rows) = 0;
    virtual int GetColCount() = 0;
    virtual QString GetColCaption(int column) = 0;
    // The total of a summable column; the empty text when it adds up to 0.
    virtual HResult GetColSum(int column, QVariant &value) = 0;
    virtual int GetColFlags(int column) = 0;
    virtual HResult AddRow(Ref<IRow> &row) = 0;
    // Appends when the index lies outside the rows.
    virtual HResult InsertRow(int index, Ref<IRow> &row) = 0;
    // Null outside the rows.
    virtual HResult GetRow(int index, Ref<IRow> &row) = 0;
    virtual QVariant GetCellValue(int column, int row) = 0; // Null for a missing row
    virtual void SetCellValue(int column, int row, const QVariant &value) = 0;
    virtual int GetCellFlags(int column, int row) = 0;
    virtual QString GetCellHint(int column, int row) = 0;
};

// The owner of the rows behind a row set: it makes the rows and takes pasted ones.
struct IRowSource : ICollection
{
    ZQ_IID(ICollection, "{CB450F8D-CA10-42B2-9A46-6491BDF19562}")
    // A new row, not yet among the rows; null when no row can be made.
    virtual HResult CreateRow(Ref<IInterface> &row) = 0;
    // Lays the rows or elements of the list over the rows from the index on.
    virtual HResult PasteRows(int index, IInterfaceList *rows) = 0;
};

struct IXmlAttrObject : IInterface
{
    ZQ_IID(IInterface, "{6C0D09EB-B8E4-434C-8106-EBED81C096AC}")
    virtual QString GetTagName() = 0;
    virtual QString GetAttrName(int index) = 0;
    virtual QVariant GetAttrValue(int index) = 0;
    // Null and unparsable values are ignored.
    virtual void SetAttrValue(int index, const QVariant &value) = 0;
    virtual int GetAttrCount() = 0;
};

struct IXmlNodeAble : IInterface
{
    ZQ_IID(IInterface, "{5C321EB9-035B-44DB-A89F-D9EA9723235E}")
    virtual HResult LoadFromXmlNode(const QDomElement &node) = 0;
    virtual HResult SaveToXmlNode(QDomElement &node) = 0;
};

struct IXmlTextAble : IInterface
{
    ZQ_IID(IInterface, "{E4E1E0FE-94A7-455B-8D95-386B2E9239AD}")
    virtual QString SaveToXmlText() = 0;
    virtual HResult LoadFromXmlText(const QString &text) = 0;
};

// ---- Cell sets, columns, printing and views (methods where they are built) ----------------

using TIntegerDynArray = QList<int>;

// One entry of a column layout; the array order is the display order.
struct TCellColumn
{
    QString Caption;        // from the source
    QString DisplayCaption; // the user's caption; empty: Caption
    int AbsoluteIndex = 0;  // the source's column
    bool Visible = true;
};
using TCellColumns = QList<TCellColumn>;

struct ICellsetFunc;
struct IColumnsAble;

// A table of rows and display columns (the n-th visible column of the layout).
struct ICellSet : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{4D1113E4-C416-49C4-AFC4-01E1BC17C389}")
    virtual QString GetCaption() = 0;
    // The rows in display order; sorting exchanges entries of this very list.
    virtual Ref<IInterfaceList> GetRows() = 0;
    virtual QVariant GetValue(int displayCol, int row) = 0;
    virtual int GetFlags(int displayCol, int row) = 0;
    virtual QString GetRangeSumText(int firstRow, int lastRow) = 0;
    virtual QString GetSumText() = 0;
    virtual bool HasSums() = 0;
    virtual Ref<ICellsetFunc> GetCellsetFunc() = 0;
    virtual Ref<IColumnsAble> GetColumnsAble() = 0;
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
};

// Measuring, totals, sorting and filtering over a cell set.
struct ICellsetFunc : IInterface
{
    ZQ_IID(IInterface, "{7E78071A-1776-4071-9074-6905D152F672}")
    virtual int MeasureColumnWidth(const QFontMetrics &metrics, int displayCol) = 0;
    // True when the user cancelled.
    virtual bool SumColumn(int reserved, int displayCol, QVariant &total,
                           IProgressTaskCallback *progress) = 0;
    virtual bool SumSortColumn(int reserved, IProgressTaskCallback *progress, QVariant &total) = 0;
    // left = display column, top..bottom = rows
    virtual void SumRange(const QRect &range, QVariant &total) = 0;
    virtual int GetCellFlags(const QPoint &cell) = 0; // x = display column, y = row
    // 0 done, 1 cancelled
    virtual HResult Sort(const TIntegerDynArray &columns, bool descending,
                         IProgressTaskCallback *progress) = 0;
    virtual HResult SortBySortColumns(IProgressTaskCallback *progress) = 0;
    // A new list of the rows that pass the condition.
    virtual HResult Filter(const TFilterListItem &condition, IProgressTaskCallback *progress,
                           Ref<IInterface> &result) = 0;
};

// A cell set over absolute columns, as every element list describes its table.
struct IDesignAbleCellset : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{95E879E4-676E-4551-A58F-316D677AA157}")
    virtual QString GetCaption() = 0;
    virtual int GetColumnCount() = 0;
    virtual QString GetColumnCaption(int absCol) = 0;
    virtual bool IsColumnHidden(int absCol) = 0; // hidden in the default layout
    virtual Ref<IInterfaceList> GetRows() = 0;
    virtual QVariant GetValue(int absCol, int row) = 0;
    virtual int GetFlags(int absCol, int row) = 0;
    virtual int GetDefaultSortColumn() = 0;    // -1 none
    virtual uint8_t GetDefaultSortState() = 0; // 0 none, 1 ascending, 2 descending
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
};

// The columns of a list control as a column layout fills them.
class TListColumnsTarget
{
public:
    virtual ~TListColumnsTarget() = default;
    virtual int ColumnCount() = 0;
    virtual void AddColumn(const QString &caption) = 0;
    virtual void SetColumnCaption(int index, const QString &caption) = 0;
    virtual void DeleteLastColumn() = 0;
    // The header's display order of the columns.
    virtual void SetColumnOrder(const TIntegerDynArray &order) = 0;
};

// A column layout: which absolute columns show, in which order and under which caption.
struct IColumnsAble : IInterface
{
    ZQ_IID(IInterface, "{6A3496D7-6855-4529-A9F3-4708976299ED}")
    virtual QString GetTitle() = 0;
    virtual TCellColumns GetColumns() = 0;
    virtual void SetColumns(const TCellColumns &columns) = 0;
    virtual bool GetColumnVisible(int index) = 0;
    virtual void SetColumnVisible(int index, bool visible) = 0;
    virtual int GetSortColumn() = 0;
    virtual int GetSortDisplayIndex() = 0; // -1 when the sort column is not shown
    virtual void SortByDisplayColumn(int displayIndex) = 0;
    virtual uint8_t GetSortState() = 0;            // 0 unsorted, 1 ascending, 2 descending
    virtual TIntegerDynArray GetSortHistory() = 0; // most recent first
    virtual int GetPrintSumColumn() = 0;           // -1: the rows' own amounts
    virtual void SetPrintSumColumn(int absIndex) = 0;
    virtual QString GetPrintSumCaption() = 0;
    virtual HResult LoadDefaultColumns() = 0;
    virtual HResult LoadSavedColumns() = 0;
    virtual HResult EnsureColumns() = 0;
    virtual void ShowAllColumns() = 0;
    virtual HResult ApplyToListColumns(TListColumnsTarget &columns) = 0;
    virtual HResult ApplyToListColumnsOrdered(TListColumnsTarget &columns, const TIntegerDynArray &order) = 0;
    virtual HResult BuildColumnsMenu(TMenuItemDynArray &items, TNotifyEvent onChange) = 0;
    virtual HResult BuildColumnsMenuOrdered(TMenuItemDynArray &items, const TIntegerDynArray &order,
                                            TNotifyEvent onChange) = 0;
    virtual Ref<IContextMenuAble> GetContextMenuAble() = 0;
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    virtual int DesignColumns() = 0; // 0 confirmed, 1 cancelled
    virtual int GetVisibleCount() = 0;
    virtual QString GetDisplayCaption(int displayIndex) = 0;
    virtual QString GetOptionKey() = 0;
};
struct TPaperSetting;
struct IPrintDocument;

// Text format flags of the page surface (the classic DT_ values).
enum TDrawTextFlags : int {
    DT_LEFT = 0x0,
    DT_TOP = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000
};
// Table flags of IPagePaper::DrawCellset.
enum TCellsetPrintFlags : int {
    cpSerial = 0x1,
    cpPageSums = 0x10,
    cpReturnBottom = 0x100,
    cpRuleLines = 0x1000,
    cpRuleLines2 = 0x2000
};
// Page font kinds of IPagePaper::SelectFont.
enum TPageFontKind : int {
    pfTitle = 1,
    pfBody = 2,
    pfBodyBold = 3,
    pfLargeBold = 4,
    pfLarge = 5,
    pfLargeBold1 = 6
};

// The columns a table prints: display columns in print order with their relative widths (the
// list view's, in pixels). Empty: every visible column in layout order, measured.
struct TPrintColumns
{
    TIntegerDynArray Order;
    TIntegerDynArray Widths;
};

// The surface of one printed page: millimetres, font kinds, text and the ruled table.
struct IPagePaper : IInterface
{
    ZQ_IID(IInterface, "{F64A651C-AC85-4ADF-9C46-F4D7A46299B0}")
    // The paper less the margins.
    virtual QRect GetPrintAreaMM() = 0;
    virtual QRect GetPrintArea() = 0; // in units
    // The page canvas in units; null outside a page.
    virtual QPainter *GetCanvas() = 0;
    // Pages of the job finished so far.
    virtual int GetPageCount() = 0;
    virtual int MMToUnits(int mm) = 0;
    virtual QRect MMRectToUnits(const QRect &mm) = 0;
    virtual int UnitsToMM(int units) = 0;
    virtual QRect UnitsRectToMM(const QRect &units) = 0;
    virtual int MMFloatToUnits(double mm) = 0;
    // The body size in points.
    virtual void SetFontSize(int pointSize) = 0;
    virtual int GetFontSize() = 0;
    virtual void SelectFont(int kind) = 0;
    // Prints rows from rows.top() as a table in rectMM. On return rows.bottom() is the last row
    // printed and, with cpReturnBottom, rectMM.bottom() the table's bottom.
    virtual int DrawCellset(ICellSet *cellSet, QRect &rectMM, int flags, QRect &rows,
                            const TPrintColumns *columns = nullptr) = 0;
    // Text and one blank in rectMM; with DT_CALCRECT only measured, rectMM getting the measure.
    // The drawn height in units.
    virtual int DrawText(const QString &text, QRect &rectMM, int format) = 0;
    virtual int DrawTextInFont(const QString &text, QRect &rectMM, int fontKind, int format) = 0;
    virtual int DrawTextRuns(const QRect &rectMM, const QStringList &texts,
                             const TIntegerDynArray &fontKinds) = 0;
    // The text's box filled with the canvas brush, then the text.
    virtual int DrawTextOnFill(const QString &text, QRect &rectMM, int format) = 0;
    virtual int TextHeightMM(const QString &text) = 0;
    virtual int CellsetHeightMM(ICellSet *cellSet) = 0;
};

// Something that prints itself into a print job.
struct IPrintAble : IInterface
{
    ZQ_IID(IInterface, "{121C38F3-548E-43F4-9A4D-417C136A9F0D}")
    virtual bool CanPrint() = 0;
    virtual QString GetPrintTitle() = 0;
    virtual HResult Print(IPrintDocument *doc, IProgressTaskCallback *progress) = 0;
};

// Printing with options that the user sets beside the preview, and its own page setup.
struct IPrintLayerAble : IInterface
{
    ZQ_IID(IInterface, "{49B15084-EB0F-4438-9CF7-D663A37D055D}")
    virtual bool CanPrint() = 0;
    virtual QString GetCaption() = 0;
    virtual HResult Print(IPrintDocument *doc, int reserved) = 0;
    virtual Ref<ISynchronizationAble> GetPrintOptionsSync() = 0;
    // The options frame; made on first use, owned by the printable element.
    virtual QWidget *GetPrintOptionsFrame() = 0;
    virtual HResult SavePrintOptions() = 0;
    // 0 accepted, 1 cancelled.
    virtual int PageSetupDialog() = 0;
    virtual int PreparePage(IPrintDocument *doc, int reserved) = 0;
};

// A print job: the preview's pages or the printer.
struct IPrintDocument : IInterface
{
    ZQ_IID(IInterface, "{3FCE0BDF-0D5A-4D87-B76E-FEBAC101F3CF}")
    virtual HResult ApplyPaperSetting(const TPaperSetting &setting) = 0;
    virtual int CMToUnits(double cm) = 0;
    virtual double UnitsToCM(int units) = 0;
    virtual int MMToUnits(int mm) = 0;
    virtual QRect MMRectToUnits(const QRect &mm) = 0;
    virtual int UnitsToMM(int units) = 0;
    virtual QRect UnitsRectToMM(const QRect &units) = 0;
    // Opens page 1.
    virtual HResult BeginDoc() = 0;
    virtual HResult EndDoc() = 0;
    virtual HResult NewPage() = 0;
    virtual Ref<IPagePaper> GetPagePaper() = 0;
    // Pages finished before the open one.
    virtual int GetPageCount() = 0;
    virtual void PrintSummary(int value) = 0;
};
// The list view as its data source and host see it.
struct ICellView : IInterface
{
    ZQ_IID(IInterface, "{E6B57571-131A-4964-B88C-4256B6305D72}")
    virtual Ref<IImageListManager> GetImageListManager() = 0;
    virtual Ref<IInterfaceList> GetSelectedRows() = 0;   // in item order
    virtual Ref<IInterfaceList> GetUnselectedRows() = 0; // in row order
    virtual Ref<ICellSet> GetCellSet() = 0;
    virtual void RebuildColumns() = 0;
    virtual TIntegerDynArray GetColumnWidths() = 0;
    virtual TIntegerDynArray GetColumnOrder() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual int GetItemCount() = 0;
    // Re-reads the row count, redraws the sort marker, repaints.
    virtual void Resync() = 0;
};
struct ICellPainter : IInterface
{
    ZQ_IID(IInterface, "{5C337A91-AA94-41FA-9755-736D7D124820}")
    // Fills and draws one data cell of a row set.
    virtual HResult DrawCell(QPainter &canvas, int column, const QRect &rect, int row) = 0;
};
struct ICsvTextAble : IInterface
{
    ZQ_IID(IInterface, "{E382AC7F-AADC-432B-A900-D55AC11EFB4D}")
    virtual HResult GetCsvText(int reserved, QString &text) = 0;
};
struct ITabTextAble : IInterface
{
    ZQ_IID(IInterface, "{29E94FEC-9005-4157-BD50-60E313BE191F}")
    virtual HResult GetTabText(IProgressTaskCallback *progress, QString &text) = 0;
};
struct IViewStyleAble : IInterface
{
    ZQ_IID(IInterface, "{8E9BC2CA-7DBD-49A2-8B43-B7CC03135423}")
    virtual QString GetViewStyleNames() = 0; // names separated by CR LF
    virtual HResult SetViewStyle(int index) = 0;
    virtual int GetViewStyle() = 0;
};
// Marks the date-range document lists.
struct IDateRangeList : IInterface
{
    ZQ_IID(IInterface, "{7F1C51AA-07F8-4CB3-AB77-225A20A3C41B}")
};

// ---- Database elements (methods where they are built) --------------------------------------

struct ISqlElement : IElement
{
    ZQ_IID(IElement, "{DEA75D83-6A2E-4081-835C-D59549A58566}")
    virtual void SetID(const Guid &id) = 0;
    virtual Ref<IAccountBookSyntax> GetAccountBookSyntax() = 0;
};
// A master-data record as its SQL operations see it.
struct ISqlBaseElement : ISqlElement
{
    ZQ_IID(ISqlElement, "{926793AC-946E-4ECC-845A-52F4F2D7D496}")
    virtual int GetStatus() = 0; // 0 active, -1 disabled, -2 deleted
    virtual void SetStatus(int status) = 0;
    virtual int GetAllowedActions() = 0; // 1 edit, 2 disable, 4 delete, 8 enable
    virtual Ref<IEditDialog> CreateEditor() = 0;
    virtual Ref<IInterface> GetInstance() = 0;
    virtual HResult BeforeSave() = 0;
    // Column i of the record's SELECT; Null leaves the field unchanged.
    virtual void SetFieldValue(int column, const QVariant &value) = 0;
    virtual QString GetUnchangedCountSQL() = 0; // empty: no check
    virtual QString GetInsertSQL() = 0;
    virtual QString GetUpdateSQL() = 0;
    virtual QString GetSelectSQL() = 0; // column 0 the IID
    virtual QString GetDeleteSQL() = 0;
    virtual QString GetDisableSQL() = 0;
    virtual QString GetEnableSQL() = 0;
    virtual QString GetInUseCountSQL() = 0;
    virtual QString GetExistsCountSQL() = 0;
};
struct ISqlCollection : ISqlElement
{
    ZQ_IID(ISqlElement, "{3CC2FC51-17DA-42DA-B1A5-F7D26345F98F}")
    // A new item for the current record: book set, every field handed over, marked loaded.
    // Lists that are never read through the collection operations need not give one.
    virtual HResult CreateItemFromFields(IRecordset *, Ref<IInterface> &element)
    {
        element = nullptr;
        return E_NOTIMPL;
    }
    // Null for GUID_NULL; document lists load an item that is not in the list from the book.
    virtual HResult FindItem(const Guid &id, Ref<IInterface> &element) = 0;
    // The object that creates new items (offering IFormEditAble); null when the list cannot.
    virtual Ref<IInterface> GetItemEditor() = 0;
    virtual QString GetListSQL() = 0;
    virtual QString GetCountSQL() = 0;        // shorter than 16 characters: no count
    virtual QString GetItemTypeCaption() = 0; // "未知" by default
};
// A document-number search list.
struct ISrchSqlCollection : ISqlCollection
{
    ZQ_IID(ISqlCollection, "{D22C3B87-8637-49B4-A863-6AD3531C158C}")
    virtual QString GetSearchText() = 0;
    virtual void SetSearchText(const QString &text) = 0;
    virtual bool GetFuzzy() = 0; // true: numbers containing the text; false: the number equal to it
    virtual void SetFuzzy(bool fuzzy) = 0;
};
// A document as its status operations see it.
struct ISQLVoucherElement : ISqlElement
{
    ZQ_IID(ISqlElement, "{2FF2C6BF-493E-46B4-BA32-51BD643E9BBE}")
    virtual int GetStatus() = 0;
    virtual void SetStatus(int status) = 0;
    virtual QString GetInsertSQL() = 0;
    virtual QString GetUpdateSQL() = 0;
    virtual QString GetRedSQL() = 0;
    virtual QString GetInvalidateSQL() = 0;
    virtual QString GetDeleteSQL() = 0;
    virtual QString GetSelectSQL() = 0;
    virtual QString GetRecheckSQL() = 0;
    virtual QString GetUncheckSQL() = 0;
    virtual QString GetExistsCountSQL() = 0;
    virtual QString GetUnchangedCountSQL() = 0; // empty: no check
    virtual Ref<IEditDialog> CreateEditor() = 0;
    virtual Guid GetVoucherTypeID() = 0;
    virtual int GetAllowedActions() = 0;
    // 1 void, 3 recheck, 4 undo recheck, 6 delete; reason for the confirmation or the refusal.
    virtual bool CanDoAction(int check, QString &reason) = 0;
    virtual Ref<IInterface> GetInstance() = 0;
    virtual HResult BeforeSave() = 0;
    virtual void SetFieldValue(int column, const QVariant &value) = 0;
};
// A folder stored as a row of a folder table, as its SQL operations see it.
struct ISqlPathFolder : ISqlElement
{
    ZQ_IID(ISqlElement, "{518E8A24-9A37-4436-B448-20CE9484CA34}")
    virtual QString GetInsertSQL() = 0;
    // IID, PathIID, FolderName, Comments, EstablishTime of this folder.
    virtual QString GetSelectSQL() = 0;
    virtual QString GetDeleteSQL() = 0;
    virtual QString GetRenameSQL(const QString &name) = 0;
    virtual QString GetNewChildFolderSQL(const Guid &id, const QString &name) = 0;
    virtual HResult SetFieldValues(IRecordset *fields) = 0;
    virtual QString GetFolderName() = 0;
    virtual void SetFolderName(const QString &name) = 0;
    virtual HResult CreateChildItemFromFields(IRecordset *fields, Ref<IInterface> &element) = 0;
    // A record of the folder's entity by GUID, loaded; null when it cannot be loaded.
    virtual HResult GetItem(const Guid &id, Ref<IInterface> &element) = 0;
    // A new empty record filed in this folder, for the editor.
    virtual HResult CreateNewChildItem(Ref<IInterface> &element) = 0;
    virtual QString GetChildItemCountSQL() = 0; // empty: no count
    virtual QString GetChildItemsSQL() = 0;
    virtual QString GetChildItemTypeCaption() = 0;
    virtual HResult CreateChildFolderFromFields(IRecordset *fields, Ref<IInterface> &element) = 0;
    // A folder of the same table by GUID, through the book's folder look-up.
    virtual HResult GetFolder(const Guid &id, Ref<IInterface> &folder) = 0;
    virtual QString GetChildFoldersSQL() = 0;
    virtual QString GetFolderTypeCaption() = 0;
};
struct IVoucherManager : ICollection
{
    ZQ_IID(ICollection, "{66127D97-C31D-4FFF-B64C-2AF5DA3E2646}")
    virtual QString GetHref() = 0;
    virtual QString GetImageURL() = 0;
    // The search-by-number collection of the kind; null when it has none.
    virtual Ref<IInterface> GetSearchCollection() = 0;
};

// ---- Account books, users, program and main window (methods where they are built) ----------

struct IDataConn : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{2AD47575-554A-4952-8EC3-14B02FAC6415}")
};
struct IAccountBookElement : IElement
{
    ZQ_IID(IElement, "{E2DBA7FF-2A11-4092-9008-0FB78FBC4366}")
    virtual bool IsOwnDatabase() = 0;
    virtual QString GetVersion() = 0;
    virtual QString GetAccountBookAddress() = 0;
};
struct IAccountElement : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{53C75852-5B76-4473-A923-CC670E85BF62}")
    virtual Ref<ISqlAccountBookElement> GetAccountBook() = 0;
    virtual QString GetWideUserName() = 0;
    virtual QString GetNikeName() = 0;
    virtual QString GetUserName() = 0;
    virtual QString GetDisplayName() = 0; // the nick name, or the user name when it is empty
    virtual int GetStatus() = 0;
    virtual Ref<IInterfaceList> GetAuthorityList() = 0;
    // False for a negative bit; true when the user holds no entry for the right or the bit lies
    // beyond its actions; otherwise that bit of the user's mask.
    virtual bool HasRight(const Guid &right, int bit) = 0;
    // 0 changed, 1 the old password did not match, E_FAIL the statement failed.
    virtual HResult ChangePassword(const QString &oldPassword, const QString &newPassword) = 0;
    virtual HResult ResetPassword(const QString &newPassword) = 0;
    virtual int GetFrequency() = 0;
};
struct ISqlAccountElement : IElement
{
    ZQ_IID(IElement, "{3532F7AC-27FA-40A5-A3A4-D72B7BC65944}")
};
// GetID is the IID of the document the entry was read for.
struct ILogItem : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{601D0728-5703-4779-896E-D36CC728002A}")
    virtual Guid GetUserID() = 0;
    virtual QString GetUserName() = 0;
    virtual double GetTime() = 0; // TDateTime
    virtual QString GetHtml() = 0;
};
struct IMyCompanyElement : IElement
{
    ZQ_IID(IElement, "{D2D5D268-97B3-4FC4-9339-79F930720F47}")
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    virtual QString GetCompanyName() = 0;
    virtual QString GetEmployees() = 0; // one name a line
    virtual QString GetPhone() = 0;
    virtual QString GetFax() = 0;
    virtual QString GetEmail() = 0;
    virtual QString GetAddress() = 0;
    virtual QString GetTaxCode() = 0;
    virtual QString GetBankOfDeposit() = 0;
    virtual QString GetBankAccount() = 0;
    virtual QString GetBankLine() = 0;
    virtual Currency GetInitialMoney() = 0;
    // In memory only; the caller saves the record.
    virtual void SetInitialMoney(const Currency &money) = 0;
};
// A counterpart of documents: a customer, a provider or an other business unit.
struct IOrganElement : IHrefElement
{
    ZQ_IID(IHrefElement, "{8855A4B0-07B9-4BD1-B2BB-D9FB3999A7B5}")
    virtual QString GetAnchorHtml() = 0;
    virtual QString GetOrganName() = 0;
    virtual QString GetZIP() = 0;
    virtual QString GetPhone() = 0;
    virtual QString GetAddress() = 0;
    virtual int GetOrganType() = 0; // 0 customer, 1 provider, 2 other business unit
};
// The 16-pixel icons of all elements.
struct IImageListManager : IInterface
{
    ZQ_IID(IInterface, "{BAD6137A-ED5B-468B-BCE9-B5AEFA3E1564}")
    // Built on first request; empty without the resource library.
    virtual QList<QPixmap> GetImageList() = 0;
    // -1 when the element has no icon.
    virtual int GetImageIndex(IInterface *element) = 0;
};
// Events named by GUIDs; signalling one that was not registered does nothing.
struct IWaitAbleEvents : IInterface
{
    ZQ_IID(IInterface, "{66B24AB8-DFC2-44AB-AE0B-F82A33F46EF6}")
    virtual bool HasEvent(const Guid &id) = 0;
    virtual bool IsSignalled(const Guid &id) = 0;
    virtual void PulseEvent(const Guid &id) = 0;
    virtual void SetEvent(const Guid &id) = 0;
    virtual void ResetEvent(const Guid &id) = 0;
};
// A text that remembers the hash of the text it was parsed from.
struct ITextHashAble : IInterface
{
    ZQ_IID(IInterface, "{1F8677F8-A64E-4667-A687-B39C8411241D}")
    virtual int32_t GetTextHash() = 0;
};

struct TPaperSetting;
struct IWebSVRConnection;
struct IAccountBookWindow;

// "JET4:<file>" or "SRV:<server>|<database>".
using AccountBookAddress = QString;

// What the update check found: the version text (at most 40 characters) and its description
// (at most 255).
struct TNewVersionInfo
{
    QString Version;
    QString Description;
};

// Message-box flags and results of the classic desktop API, which every caller passes.
enum TMessageBoxFlags : int {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200
};
enum TMessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

// The process-wide service object that every part calls (through GlobalProgram).
struct IProgram : IElement
{
    ZQ_IID(IElement, "{54F7CD9D-FE78-44A3-ABB9-9E135C4D57DE}")
    // Modal box of the application; answers the pressed button (TMessageBoxResult).
    virtual int MessageBox(const QString &text, const QString &caption, int flags) = 0;
    // Balloon at the control, which then gets the focus; answers whether it took it.
    virtual bool ShowControlBalloon(QWidget *control, const QString &title, const QString &text) = 0;
    // Icon kinds: 0 none, 1 information, 2 warning, 3 error; anything else information.
    virtual void ShowTrayBalloon(const QString &title, const QString &text, int iconKind) = 0;
    virtual void ShowBalloonAt(int x, int y, const QString &title, const QString &text, int iconKind) = 0;
    virtual int ShowPopupNotice(const QString &title, const QString &text, const QString &url,
                                int reserved) = 0;
    // 0 a setting is to be used, 1 cancelled.
    virtual int EditPageSetup(TPaperSetting &setting) = 0;
    virtual void ShowSmartTag(const QPoint &screenPoint) = 0;
    virtual void HideSmartTag() = 0;
    // Display text of a value under the cell flags.
    virtual QString FormatValue(int flags, const QVariant &value) = 0;
    // Source: a folder or a collection; null when cancelled or nothing is chosen.
    virtual Ref<IInterface> SelectElement(IInterface *source, const QString &searchText) = 0;
    virtual Ref<IInterfaceList> SelectElements(IInterface *source, const QString &searchText) = 0;
    virtual QVariant WideStrToVariant(const QString &text) = 0;
    virtual Ref<IInterfaceList> NewInterfaceList() = 0;
    virtual Ref<ICollection> NewSelectedRange(IInterfaceList *items, IInterface *cellSet) = 0;
    virtual Ref<IImageListManager> GetImageListBySize(const QString &sizeName) = 0;
    virtual Ref<IImageListManager> GetImageListManager() = 0;
    virtual int WritePageSetup(const TPaperSetting &setting) = 0;
    // Reads the stored values over the caller's defaults.
    virtual int ReadPageSetup(TPaperSetting &setting) = 0;
    virtual Ref<IWebSVRConnection> GetWebConnection() = 0;
    virtual Ref<IProgressTaskCallback> NewProgressCallback() = 0;
    virtual QString GetUpdateUrl() = 0;
    virtual void AddIdleTask(IIdleAdviseSink *task) = 0;
    virtual void RemoveIdleTask(IIdleAdviseSink *task) = 0;
    virtual QString GetRegistryKey() = 0;
    virtual QString GetUIModuleName() = 0;
    // Empty when the resource library or the template is missing.
    virtual QString LoadHtmlResource(const QString &name) = 0;
    virtual QString GetVersion() = 0;
    virtual Guid GetProgramID() = 0;
    virtual int32_t HashText(const QString &text) = 0;
    virtual bool SameTextHash(const QString &text, IInterface *obj) = 0;
    virtual Ref<IWaitAbleEvents> GetWaitAbleEvents() = 0;
    virtual HResult ShowAbout() = 0;
    virtual HResult ShowOptions() = 0;
    virtual HResult ShowUpdateWizard() = 0;
    // 0 the book opened, 1 it did not.
    virtual HResult TestAccountBook(const AccountBookAddress &address) = 0;
    virtual int NotifyNewVersion(const TNewVersionInfo &info) = 0;
    virtual Ref<IInterfaceList> GetRecentAccountBooks() = 0;
    virtual Ref<ISqlAccountBookElement> OpenAccountBook(const AccountBookAddress &address,
                                                        IProgressTaskCallback *progress) = 0;
    virtual AccountBookAddress GetDefaultAccountBook() = 0;
    virtual Ref<IAccountBookWindow> GetMainWindow() = 0;
    virtual void SetMainWindow(IAccountBookWindow *window) = 0;
};
struct IViewWindow : IInterface
{
    ZQ_IID(IInterface, "{D5C82697-A660-4A23-8749-9953E2686ECC}")
    virtual Ref<IRoute> GetRoute() = 0;
    virtual Ref<IRoute> GetFocusRoute() = 0;
    virtual HResult RefreshView() = 0;
    virtual Ref<IProgram> GetProgram() = 0;
    virtual Ref<IProgressTaskCallback> GetProgressCallback() = 0;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void SetSummaryText(const QString &text) = 0;
};
struct IAccountBookWindow : IViewWindow
{
    ZQ_IID(IViewWindow, "{26C673DA-2399-4DF6-9C5B-DA055935CF59}")
    virtual QWidget *GetForm() = 0;
    virtual Ref<IInterface> GetSelectedElement() = 0;
    virtual void ShowBalloon(const QString &title, const QString &text, int iconKind) = 0;
    virtual void Logout() = 0;
    // The logged-in book; null when none.
    virtual Ref<ISqlAccountBookElement> GetAccountBook() = 0;
    virtual void Login(Ref<ISqlAccountBookElement> &book) = 0;
};
// One page of the main window's task panel.
struct ITaskBar : IInterface
{
    ZQ_IID(IInterface, "{8E85E627-BA44-4051-B6C7-75319E60F742}")
    virtual void SaveState() = 0;
    virtual void LoadState() = 0;
    virtual void CurrentChanged() = 0;
    virtual int GetIndex() = 0;
    virtual QString GetCaption() = 0;
    // Moves the page's control into parent (taking every other control off it).
    virtual void ShowIn(QWidget *parent) = 0;
};
// The pages of a session; Detach gives the controls back before the list is released.
struct IBarList : IInterface
{
    ZQ_IID(IInterface, "{F99A18CE-B8D1-4F9F-A268-87277CC7168C}")
    virtual void Detach() = 0;
    virtual int GetCount() = 0;
    virtual Ref<ITaskBar> GetBar(int index) = 0; // null outside the pages
};
struct ITaskPanel : IInterface
{
    ZQ_IID(IInterface, "{B207C98F-7EE1-49DA-8889-3DE40825F69C}")
    virtual void CurrentChanged() = 0;
    virtual void SaveState() = 0;
    virtual void LoadState() = 0;
    virtual void SetBarList(IBarList *bars) = 0;
    virtual int GetActivePage() = 0;
    virtual void SetActivePage(int index) = 0;
};

// ---- Constants ------------------------------------------------------------------------------

inline constexpr Guid GUID_KindFolder = Guid::literal("{97B353D6-EB72-4B9D-9D7C-7A9D54D16FEC}");
inline constexpr Guid GUID_KindCollection = Guid::literal("{202BF6BB-CA50-43A2-9FAB-E5A5DE8CC7CB}");
inline constexpr Guid GUID_KindBaseElement = Guid::literal("{48B807E9-F468-4248-8695-CB0E620BCA8D}");
inline constexpr Guid GUID_KindVoucher = Guid::literal("{25B911A6-4205-4F55-83A7-79FFBE1C9815}");
inline constexpr Guid GUID_KindCollectionIcons = Guid::literal("{84160F0B-4244-4D50-9A48-3B1037E97C20}");

// The private clipboard type that carries row objects between lists of this process.
inline constexpr char InterfaceListFormat[] = "application/x-zq-interfacelist";
inline constexpr char InterfaceListFormatName[] = "InterfaceList Format";

} // namespace zq
