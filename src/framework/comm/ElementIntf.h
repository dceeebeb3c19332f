#pragma once
// The framework's interfaces come in one header per area (the *Intf.h beside this one), so a
// unit pulls in only the areas it names. This one: identity, elements and their lists; the framework
// constants. The GUIDs are data: objects are asked for interfaces by GUID, and kind and icon-set GUIDs are
// compared. Methods keep their slot order; an interface whose methods are not listed here gets them where it
// is built.
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Currency.h"
#include "InterfaceList.h"
#include "MenuItems.h"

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
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    virtual Ref<IFilterAble> GetFilterAble() = 0;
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
    // Among what is loaded, loading nothing: a list still being read reads no more rows for it.
    virtual HResult FindLoaded(const Guid &id, Ref<IInterface> &element) = 0;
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
