#pragma once
// The base of every master-data record stored in an account book: the link to its book, the
// aggregated operations that load, save, delete, disable, enable and edit it, the rights gate in
// front of them, its context menu, SQL phrasing in the book's dialect and new record codes.
#include <memory>

#include "BaseElement.h"
#include "HoldMenuOP.h"
#include "InnerElementOp.h"
#include "NoPowerOP.h"
#include "SQLBaseElementOP.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

// Action codes of the rights mappings.
enum TElementAction : int {
    eaView = 0,
    eaNew = 1,
    eaEdit = 2,
    eaInvalidate = 3,
    eaPost = 4,
    eaRecheck = 5,
    eaUncheckOwn = 6,
    eaUncheckOthers = 7,
    eaRed = 8,
    eaDelete = 9,
    eaImport = 15,
    eaCarryOver = 16, // the book's own actions
    eaBackup = 17,
    eaRestore = 18,
};

// The bit of a master-data rights item (新增, 编辑, 删除, then the kind's fourth) for an action;
// -1 for an action without one.
int MasterDataActionBit(int action);

// What the state of a master-data record allows.
enum TRecordActionMask : int { raEdit = 1, raDisable = 2, raDelete = 4, raEnable = 8 };

class TDBBaseElement : public TBaseElement,
                       public IViewElement,
                       public IDelAble,
                       public IContextMenuAble,
                       public IAccountBookSyntax,
                       public IImageAble,
                       public ISqlBaseElement,
                       public IFormEditAble
{
    ZQ_FORWARD_IINTERFACE(TBaseElement)
public:
    TDBBaseElement() = default;
    ~TDBBaseElement() override;

    Guid GetID() override { return TBaseElement::GetID(); }
    void SetID(const Guid &id) override { TBaseElement::SetID(id); }

    // ---- Virtual operations, in slot order ----------------------------------------------------
    void OnIDChanged() override;
    Guid GetKindID() override { return GUID_KindBaseElement; }
    QString GetCaption() override { return GetName(); }
    virtual Guid GetImageKindIDOf() { return GUID_KindBaseElement; }
    virtual int GetImageIndexOf() { return 0; }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    QString GetTypeCaption() override = 0;
    QVariant GetViewContent() override = 0;
    int GetAllowedActions() override;
    HResult BeforeSave() override { return S_OK; }
    void SetFieldValue(int column, const QVariant &value) override = 0;
    TBoundStatement GetInsertSQL() override = 0;
    TBoundStatement GetUpdateSQL() override = 0;
    TBoundStatement GetSelectSQL() override = 0;
    TBoundStatement GetUnchangedCountSQL() override;
    virtual HResult CheckExists(ISqlDataConn *conn, bool &exists);
    Ref<IEditDialog> CreateEditor() override = 0;
    // The hint of the record's page and links.
    virtual QString GetDescription() { return TBaseElement::GetHint(); }

    // ---- Written by each class, or taken on the row of its table -----------------------------
    // The record's table; empty when the class writes its statements itself.
    virtual QString RecordTable() { return {}; }
    TBoundStatement GetDeleteSQL() override { return TableDeleteSQL(RecordTable()); }
    TBoundStatement GetDisableSQL() override { return TableStatusSQL(RecordTable(), -1); }
    TBoundStatement GetEnableSQL() override { return TableStatusSQL(RecordTable(), 0); }
    TBoundStatement GetInUseCountSQL() override = 0;
    TBoundStatement GetExistsCountSQL() override { return TableExistsCountSQL(RecordTable()); }

    // ---- Interfaces ---------------------------------------------------------------------------
    QString GetHint() override { return TBaseElement::GetHint(); }
    int GetViewKind() override { return TBaseElement::GetViewKind(); }
    Ref<ISynchronizationAble> GetSynchronization() override;
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }
    bool CanDelete(QString &reason) override;
    // 0 deleted (and taken out of the lists that showed it); 1 not offered, refused or failed.
    HResult Delete(bool silent) override;
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    Guid GetImageKindID() override { return GetImageKindIDOf(); }
    int GetImageIndex() override { return GetImageIndexOf(); }
    int GetStatus() override { return TBaseElement::GetStatus(); }
    void SetStatus(int status) override { TBaseElement::SetStatus(status); }
    Ref<IInterface> GetInstance() override { return TBaseElement::GetInstance(); }
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override { return Ref<IAccountBookSyntax>(this); }
    void ResetFields() override { ClearFields(); }
    HResult EditWith(bool &again, IEditDialog *editor) override;

    // ---- Record operations --------------------------------------------------------------------
    // report: a failure is told to the user (saves from a form).
    HResult Save(bool report = false);
    // Copies as TBaseElement does, then attaches the destination to this record's book.
    void AssignTo(TDBBaseElement *dest);
    // Bit of the user's mask for an action: new 0, edit 1, delete 2, import 3, others -1.
    virtual int GetActionRightBit(int action);
    // The bit deleting asks for: the "删除" action of the record type's rights item.
    virtual int GetDeleteRightBit() { return GetActionRightBit(eaDelete); }
    Ref<IContextMenuAble> GetHoldMenu();
    // The rights gate: nil when the state does not allow the action, the refusal object when
    // the user lacks the right, else the SQL operation.
    Ref<IEditable> GetEditOp();
    Ref<IHideAble> GetHideOp();
    Ref<IDelAble> GetDeleteOp();
    Ref<IDisHideAble> GetDisHideOp();
    TSQLBaseElementOP *SqlOp();

    // ---- SQL phrasing in the book's dialect ---------------------------------------------------
    Ref<ISqlDataConn> GetSqlDataConn();
    QString IifEqualSQL(const QString &a, const QString &b, const QString &thenText, const QString &elseText);
    // The database's current time, as an UPDATE stamps ModifiedTime.
    QString NowSQL();
    QString JoinStatements(const QStringList &statements);
    QString SelectDialectSQL(const QString &fileText, const QString &serverText);
    // Next five-digit record code of the table: the highest all-digit code + 1 ("00042" after
    // "00041"), so a deleted row frees no code for reuse. False when the codes cannot be read.
    bool NewCode(const QString &table, QString &code, const QString &column = QStringLiteral("SerialCode"));
    // The code to store: code itself unless another row of the table holds it already, and
    // then the next free one.
    QString RecheckCode(const QString &table, const QString &code,
                        const QString &column = QStringLiteral("SerialCode"));

    // ---- Statements every record table shares, on this record's row ---------------------------
    // The record's IID is $1 in each.
    TBoundStatement TableUnchangedCountSQL(const QString &table);
    TBoundStatement TableDeleteSQL(const QString &table);
    // status: 0 enabled, -1 disabled.
    TBoundStatement TableStatusSQL(const QString &table, int status);
    TBoundStatement TableExistsCountSQL(const QString &table);
    // Writes the list weight of the row ("保存当前目录顺序").
    HResult SetTableFrequency(const QString &table, int weight);
    // Whether another row of the table holds text in column; true when it cannot be read, so a
    // failed check never lets a duplicate through.
    bool IsTableTextTaken(const QString &table, const QString &column, const QString &text);

    QString className() const override { return QStringLiteral("TDBBaseElement"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    IInterface *self() { return static_cast<IViewElement *>(this); }
    bool gate(int maskBit, int rightBit, const Guid &iid, void **out);
    void removeFromOwners();
    TNoPowerBaseElementOP *noPower();
    THoldMenuOP *holdMenu();
    TInnerElementOp *inner();

    Ref<ISqlAccountBookElement> book_;
    std::unique_ptr<TNoPowerBaseElementOP> noPower_;
    std::unique_ptr<THoldMenuOP> holdMenu_;
    std::unique_ptr<TInnerElementOp> inner_;
    std::unique_ptr<TSQLBaseElementOP> sqlOp_;
    TNotifyEvent menuNotify_;
    bool quietIdChange_ = false;
};

// The code that follows the highest all-digit code of the rows (a Null or unreadable set
// gives nullopt); exposed for the numbering of documents and records alike.
std::optional<qint64> HighestNumber(ISqlDataConn *conn, const QString &sql, const QString &prefix);
std::optional<qint64> HighestNumber(ISqlDataConn *conn, const TBoundStatement &numbers,
                                    const QString &prefix);

} // namespace zq
