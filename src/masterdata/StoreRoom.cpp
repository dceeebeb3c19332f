/*
 * Holds the store-room record, the SQL list of rooms and the folder built on that list.
 * StoreRoomKind describes the columns once, and the record, the list statement and the form draw
 * on that description. Loading the folder first makes sure that the default room exists; each row
 * of the recordset then becomes a list row marked as loaded. A room not among the loaded rows is
 * read singly from the book. The stock list of a room comes from a factory that has to be set
 * beforehand.
 */
#include "StoreRoom.h"

#include <QElapsedTimer>

#include "RecordHelpers.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/DBBaseElement.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {

// A function-local static, so the slot exists for its first caller even while other translation
// units are still being initialised.
TStoreRoomElement::StockListFactory &stockListFactory()
{
    static TStoreRoomElement::StockListFactory factory;
    return factory;
}

} // namespace

// There is one slot per process: a later call replaces the factory for all rooms, and an empty one
// makes Resolve answer S_FALSE.
void TStoreRoomElement::SetStockListFactory(StockListFactory factory)
{
    stockListFactory() = std::move(factory);
}

// ---- Record -------------------------------------------------------------------------------

const TRecordKind &StoreRoomKind()
{
    static const TRecordKind kind = [] {
        TRecordKind k;
        k.SetStem(QStringLiteral("StoreRoom"));
        k.Module = GUID_ModuleStoreRoom;
        k.ImageKind = GUID_KindStoreRoom;
        k.RecordIID = IStoreRoomElement::IID;
        k.ImageURL = QStringLiteral("res://kestromaui.dll/BRANCHOFFICEELEMENT.BMP");
        k.SetCaptions(QStringLiteral("库房目录"), QStringLiteral("库房"));
        // Each text at most 50 bytes of GBK text, whether typed or read.
        k.Columns = StandardHead() + ContactColumns("StoreRoomName", "库房名称", "MailCode", true);
        k.Columns << TRecordColumn::Cell(TDerived::TypeCaption, "类型").Listed(19, false);
        k.SetNames(QStringLiteral("StoreRoomName"), QStringLiteral("SerialCode"));
        // The limit counts bytes, not characters. A Chinese character takes two bytes in GBK, so
        // 25 of them fill a field of 50, as do 10 of them with 30 Latin letters.
        k.Cut = TTextCut::GbkBytes;
        k.Page = ContactPage("StoreRoom.htm", "StoreRoomName", "MailCode", {GUID_StoreRoomStockList});
        // Stock rows and every document that names the room, drafts included.
        const QString inUse = QStringLiteral("select Count(*) from QStoreRoomInUse where StoreRoomIID=$1;");
        k.InUseCountSQL = {inUse, inUse};
        k.Form.Caption = QStringLiteral("库房");
        k.Form.Name = QStringLiteral("FmStoreRoom");
        k.Form.NumberLabel = QStringLiteral("库房编号");
        k.Form.NameLabel = QStringLiteral("库房名称");
        k.Form.NameBox = QStringLiteral("EStoreRoomName");
        k.Form.ContinueText = QStringLiteral("保存后,继续新增库房");
        k.Form.Fields = {{QStringLiteral("Spokesman_Name"), QStringLiteral("联系人"), TFormField::Text, {}},
                         {QStringLiteral("Address"), QStringLiteral("地址"), TFormField::Text, {}},
                         {QStringLiteral("MailCode"), QStringLiteral("邮编"), TFormField::Text, {}},
                         {QStringLiteral("Phone"), QStringLiteral("电话"), TFormField::Text, {}},
                         {QStringLiteral("Fax"), QStringLiteral("传真"), TFormField::Text, {}},
                         {QStringLiteral("Email"), QStringLiteral("邮件"), TFormField::Text, {}}};
        // An empty name is told in a message box. A taken name is refused as for parts and
        // customers: two rooms of one name could not be told apart in any picker.
        k.Form.EmptyNameBalloon = false;
        k.Form.EmptyNameText = QStringLiteral("\r\n\r\n提示:在本系统中,凡带*号的项为必填项");
        k.Form.TakenNameText = QStringLiteral("\r\n\r\n提示:系统发现该库房名称(%s)已存在");
        MakeRecordsOf<TStoreRoomElement, TAdvStoreRoomElement>(k);
        k.Finish();
        return k;
    }();
    return kind;
}

// The order of the tests matters. A record without a GUID allows nothing; the default room is
// caught before the general rule, so it can be edited while its status is 0 and gets no other
// action.
int TStoreRoomElement::GetAllowedActions()
{
    if (IsNullID())
        return 0;
    if (IsDefault())
        return Status == 0 ? raEdit : 0;
    // A disabled room can be enabled again: its status is read from the book.
    return TDBBaseElement::GetAllowedActions();
}

// S_OK with exists false means that the room is not in the book; E_FAIL means that it is not
// known, although exists is false then too.
HResult TStoreRoomElement::CheckExists(ISqlDataConn *conn, bool &exists)
{
    exists = false;
    if (!conn)
        return E_FAIL;
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(GetExistsCountSQL());
        exists = rs && !rs->Eof() && rs->Value(0).toDouble() != 0;
        return S_OK;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

// The component must carry the folders keyword and a GUID, and the user needs right 0 on
// GUID_WareStoreManager. Each refusal is S_FALSE with a null element. The GUID only has to be
// there: its value plays no part in what is made.
HResult TStoreRoomElement::Resolve(const QString &component, Ref<IInterface> &element)
{
    element = nullptr;
    if (!ComponentHasKeyword(component, FoldersKeyword) || !ComponentGuid(component))
        return S_FALSE;
    auto user = LoginUserOf(static_cast<IStoreRoomElement *>(this));
    if (!user || !user->HasRight(GUID_WareStoreManager, 0))
        return S_FALSE;
    if (const auto &factory = stockListFactory())
        element = factory(this);
    // The new list gets the room's own book, so that both read the same data.
    if (auto syntax = query<IAccountBookSyntax>(element))
        syntax->SetAccountBook(GetAccountBook().get());
    return element ? S_OK : S_FALSE;
}

Ref<IStoreRoomElement> LoadStoreRoom(ISqlAccountBookElement *book, const Guid &id)
{
    return query<IStoreRoomElement>(LoadKindRecord(StoreRoomKind(), book, id));
}

Ref<IInterface> NewStoreRoomFolder(ISqlAccountBookElement *book)
{
    Ref<TAllStoreRoom> folder = make<TAllStoreRoom>();
    folder->SetAccountBook(book);
    // The folder reaches IInterface along several bases, so the cast names ICollection as the path
    // to take.
    return Ref<IInterface>(static_cast<ICollection *>(folder.get()));
}

// ---- Collection and folder ---------------------------------------------------------------

TStoreRoomCollection::TStoreRoomCollection()
{
    // The collection carries the module's GUID as its own, which is why GetHref of the folder
    // writes that GUID twice.
    SetID(GUID_ModuleStoreRoom);
}

HResult TStoreRoomCollection::SetAccountBook(ISqlAccountBookElement *book)
{
    // Setting the same book again must not throw away rows already loaded. After a real change the
    // state goes back to not loaded, once the base has the new book, so the next load reads from
    // that one.
    if (book == GetAccountBook().get())
        return S_OK;
    const HResult r = Base::SetAccountBook(book);
    SqlOp()->SetState(ssNotLoaded);
    return r;
}

int TStoreRoomCollection::GetActionRightBit(int action)
{
    return MasterDataActionBit(action);
}

HResult TStoreRoomCollection::CreateItemFromFields(IRecordset *rs, Ref<IInterface> &element)
{
    element = nullptr;
    if (!rs)
        return E_FAIL;
    Ref<TAdvStoreRoomElement> row = make<TAdvStoreRoomElement>();
    row->SetAccountBook(GetAccountBook().get());
    const int n = rs->FieldCount();
    // Field i of the recordset goes to load index i of the row. The select must therefore list its
    // columns in the order of StoreRoomKind, as SelectColumns does.
    for (int i = 0; i < n; ++i)
        row->SetFieldValue(i, rs->Value(i));
    row->SqlOp()->SetState(ssLoaded);
    element = Ref<IInterface>(static_cast<IStoreRoomElement *>(row.get()));
    return S_OK;
}

// The loaded rows come first, so the caller shares the object that the list shows. A room found
// only in the book is a separate object and is not added to the list. A null GUID is refused
// before the list is touched.
HResult TStoreRoomCollection::FindItem(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    if (id.isNull())
        return S_FALSE;
    Ref<IInterfaceList> items = GetItems();
    const int i = IndexOfElementID(id, items.get());
    if (i >= 0) {
        element = items->Get(i);
        return S_OK;
    }
    if (Ref<IStoreRoomElement> room = LoadStoreRoom(GetAccountBook().get(), id))
        element = Ref<IInterface>(room.get());
    return element ? S_OK : S_FALSE;
}

Ref<IInterface> TStoreRoomCollection::GetItemEditor()
{
    Ref<TStoreRoomElement> room = make<TStoreRoomElement>();
    room->SetAccountBook(GetAccountBook().get());
    return Ref<IInterface>(static_cast<IStoreRoomElement *>(room.get()));
}

QString TAllStoreRoom::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {GUID_ModuleStoreRoom.toString(), GetID().toString()});
}

// The insert runs only after a count that succeeded with 0, so a failed query cannot lead to an
// attempt at a second default room. The result is that of the count.
HResult TAllStoreRoom::EnsureDefaultStoreRoom()
{
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    QVariant v;
    const QVariant id = QVariant::fromValue(GUID_DefaultStoreRoom);
    const HResult hr =
        c->QueryBoundValue({QStringLiteral("Select count(*) From EStoreRoom Where IID=$1;"), {id}}, v);
    const QString none = QStringLiteral("");
    if (hr == S_OK && v.toDouble() == 0)
        c->ExecuteBound(
            {{QStringLiteral("insert into EStoreRoom(IID,Comments, StoreRoomName,SerialCode,Spokesman_Name,"
                             "Address,Phone,MailCode,Fax,Email) values ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10)"),
              {id, QStringLiteral("系统生成缺省库房"), QStringLiteral("总库"), QStringLiteral("zk"), none,
               none, none, none, none, none}}});
    return hr;
}

TBoundStatement TAllStoreRoom::GetListStatement()
{
    // Runs before the list is read, so a book without the default room shows it in the first list
    // already. A failure here does not keep the list from loading.
    EnsureDefaultStoreRoom();
    return {Format(QStringLiteral("select %s From EStoreRoom order by Frequency DESC, EstablishTime asc ;"),
                   {StoreRoomKind().SelectColumns()}),
            {}};
}

int TAllStoreRoom::GetCount()
{
    return GetItems()->GetCount();
}

HResult TAllStoreRoom::GetItem(int index, Ref<IStoreRoomElement> &item)
{
    item = nullptr;
    Ref<IInterfaceList> items = GetItems();
    // An index outside the list and an item that is no store room end alike: S_FALSE with a null
    // item.
    if (index < 0 || index >= items->GetCount())
        return S_FALSE;
    item = query<IStoreRoomElement>(items->Get(index));
    return item ? S_OK : S_FALSE;
}

HResult TAllStoreRoom::Resolve(const QString &component, Ref<IInterface> &element)
{
    element = nullptr;
    // Case is folded first, so Items[...] and ITEMS[...] are both understood; the GUID in the
    // component then selects the room.
    if (!component.toLower().contains(QStringLiteral("items")))
        return S_FALSE;
    const auto id = ComponentGuid(component);
    if (!id)
        return S_FALSE;
    return FindItem(*id, element);
}

HResult TAllStoreRoom::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    TStoreRoomCollection::GetMenuItems(items, context, std::move(onChanged));
    // The order command belongs to the cell view alone; other contexts keep just the items of the
    // list.
    if (context != ICellView::IID)
        return S_OK;
    WeakRef<IInterface> weak(static_cast<IViewElement *>(this));
    items << MenuSeparator()
          << MenuCommandWhile(weak, QStringLiteral("保存当前目录顺序(&Q)"), [this] { SaveListOrder(); });
    return S_OK;
}

HResult TAllStoreRoom::SaveListOrder(const QList<Ref<IInterface>> &given)
{
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    auto user = book ? book->GetLoginUser() : Ref<IAccountElement>();
    // Both rights are needed, and a missing book or user counts as having neither; the message
    // then shows an empty user name.
    if (!user || !user->HasRight(GUID_ModuleStoreRoom, 3) || !user->HasRight(GUID_ModuleStoreRoom, 0)) {
        TellTheUser(Format(QStringLiteral("用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n"
                                          "请联系管理员调整权限或以其他用户登陆。"),
                           {user ? user->GetUserName() : QString(), QStringLiteral("设置数据默认顺序")}),
                    ApplicationTitle(), MB_ICONINFORMATION);
        return S_FALSE;
    }
    // A copy, so filling it from the folder's own list leaves the argument alone. The menu command
    // passes nothing and thus saves the present order of the list.
    QList<Ref<IInterface>> rows = given;
    if (rows.isEmpty()) {
        Ref<IInterfaceList> items = GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            rows.append(items->Get(i));
    }
    Ref<IProgressTaskCallback> progress = GlobalProgram ? GlobalProgram->NewProgressCallback() : nullptr;
    if (progress)
        progress->BeginTask(QStringLiteral("保存库房目录顺序"));
    QElapsedTimer clock;
    clock.start();
    const int n = int(rows.size());
    HResult result = S_OK;
    ForEachInSteps(progress.get(), n, [&](int i) {
        // The first row gets the largest weight: three rows get 3, 2 and 1, and the list
        // statement, sorting by Frequency DESC, brings them back in this order.
        if (Ref<IStoreRoomElement> room = query<IStoreRoomElement>(rows[i]))
            room->SetFrequency(n - i);
        // Progress is shown at most about ten times a second, so that a long list does not spend
        // its time on repainting.
        if (progress && clock.elapsed() >= 101) {
            progress->SetProgress(i, n, QStringLiteral("正在设置库房顺序..."));
            clock.restart();
        }
        // Asked after the row was written. On cancelling, the rows up to i keep their new weights
        // and the rest their old ones; nothing is taken back.
        if (progress && progress->IsCancelled()) {
            result = S_FALSE;
            return false;
        }
        return true;
    });
    if (progress)
        progress->EndTask();
    return result;
}

} // namespace zq
