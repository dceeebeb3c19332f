#pragma once
// The base of every business document stored in an account book: the link to its book, the
// document operations behind the rights gate, numbering, log entries, list columns and menus.
#include <memory>
#include <optional>

#include "framework/comm/CellText.h"
#include "framework/comm/RowColumns.h"
#include "BaseElement.h"
#include "DBBaseElement.h"
#include "SQLVoucherOP.h"

namespace zq {

// What the status of a document allows.
enum TVoucherActionMask : int {
    vaEdit = 1,
    vaInvalidate = 2,
    vaPost = 4,
    vaRecheck = 8,
    vaUncheck = 16,
    vaRed = 32,
    vaDelete = 64,
};

// A document kind's own list columns, before the common four: a withheld cell holds no value and
// a column the list hides by default answers 1.
template <class Row> TColumnTable<Row> DocumentRowColumns(QList<TRowColumn<Row>> columns)
{
    TColumnTable<Row> table{std::move(columns)};
    table.WithheldValue = QVariant();
    table.HiddenMark = 1;
    return table;
}

// GetOwnColCount ... GetOwnColumnHidden of a document row class whose ListColumns() answers its
// table.
#define ZQ_OWN_COLUMN_TABLE() ZQ_COLUMN_TABLE_METHODS(Own, ListColumns)

class TDBVoucher : public TVoucher,
                   public IViewElement,
                   public IDelAble,
                   public IListItemEx,
                   public IContextMenuAble,
                   public IImageAble,
                   public IAccountBookSyntax,
                   public ISQLVoucherElement,
                   public IFormEditAble,
                   public IVoucherStatusGuard,
                   public IVoucherOpHooks
{
    ZQ_FORWARD_IINTERFACE(TVoucher)
public:
    TDBVoucher() = default;
    ~TDBVoucher() override;

    Guid GetID() override { return TVoucher::GetID(); }
    void SetID(const Guid &id) override { TVoucher::SetID(id); }

    // ---- Virtual operations, in slot order ----------------------------------------------------
    void OnIDChanged() override;
    Guid GetKindID() override { return GUID_KindVoucher; }
    QString GetCaption() override { return TVoucher::GetCaption(); }
    QString GetHint() override { return TVoucher::GetHint(); }
    // Also takes the book's business date (without time) when the document has a book.
    void ClearFields() override;
    int GetViewKind() override { return TVoucher::GetViewKind(); }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    virtual int GetActionsForStatus(int status);
    void SetFieldValue(int column, const QVariant &value) override = 0;
    // Cuts SN to 50 characters.
    HResult BeforeSave() override;
    QList<TBoundStatement> GetInsertSQL() override = 0;
    QList<TBoundStatement> GetUpdateSQL() override = 0;
    QList<TBoundStatement> GetRedSQL() override { return {}; }
    QList<TBoundStatement> GetDeleteSQL() override = 0;
    TBoundStatement GetSelectSQL() override = 0;
    QList<TBoundStatement> GetInvalidateSQL() override = 0;
    QList<TBoundStatement> GetRecheckSQL() override = 0;
    QList<TBoundStatement> GetUncheckSQL() override = 0;
    TBoundStatement GetUnchangedCountSQL() override { return {}; }
    TBoundStatement GetExistsCountSQL() override;
    Ref<IEditDialog> CreateEditor() override = 0;
    virtual HResult CheckExists(ISqlDataConn *conn, bool &exists);
    virtual QString GetLogHtml();
    virtual int GetOwnColCount() { return 0; }
    virtual QString GetOwnColCaption(int column) { return {}; }
    virtual QVariant GetOwnColValue(int column) { return {}; }
    virtual int GetOwnColumnHidden(int column) { return 0; }
    virtual int GetOwnColFlags(int column) { return cfText; }
    bool CanDelete(QString &reason) override;
    virtual bool CanInvalidate(QString &reason);
    virtual bool CanRecheck(QString &reason);
    virtual bool CanUncheck(QString &reason);
    QString GetTypeCaption() override = 0;
    QVariant GetViewContent() override = 0;
    // The document's table: the status guard of every change is phrased on it.
    virtual QString GetTableName() { return {}; }
    // What the status guard also asks of the document's row so that it is as it was read
    // (" and ModifiedTime=$n", its value added to values); empty when the document keeps nothing of
    // the kind.
    virtual QString UnchangedCondition(QVariantList &values) { return {}; }

    // ---- Interfaces ---------------------------------------------------------------------------
    Ref<ISynchronizationAble> GetSynchronization() override;
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }
    HResult Delete(bool silent) override;
    int GetColCount() override { return GetOwnColCount() + 4; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;
    Guid GetImageKindID() override { return GUID_KindVoucher; }
    int GetImageIndex() override { return Status; }
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    int GetStatus() override { return TVoucher::GetStatus(); }
    void SetStatus(int status) override { TVoucher::SetStatus(status); }
    Ref<IInterface> GetInstance() override { return TVoucher::GetInstance(); }
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override { return Ref<IAccountBookSyntax>(this); }
    void ResetFields() override { ClearFields(); }
    HResult EditWith(bool &again, IEditDialog *editor) override;
    int GetAllowedActions() override;
    bool CanDoAction(int check, QString &reason) override;
    TBoundStatement GetStatusGuardSQL(int oldStatus) override;
    TBoundStatement GetSavedStampSQL() override { return GetSelectSQL(); }
    bool GuardHoldsUnchanged() override
    {
        QVariantList values;
        return !UnchangedCondition(values).isEmpty();
    }
    int RightBitFor(int action) override;
    bool TakeNumber() override;
    bool IsAutoNumbered() override { return autoNumbered_ && SN == autoNumber_; }
    bool NumbersRead() override { return !numberFailed_; }
    void RestoreNumber(const QString &number) override { SN = number; }
    TBoundStatement NumberingSQL() override;
    void SettleNumbers(bool stored) override;
    void Stored() override {}
    int VoidedStatus(int status) override { return VoidedStatusOf(status); }
    bool IsPostingKind() override { return true; }

    // ---- Document operations ------------------------------------------------------------------
    QString GetSN() { return SN; }
    QString GetComments() { return Comments; }
    QString GetCreatorName();
    double GetCreateTime();
    Guid GetCreatorID();
    // Bit of the user's mask: view 0, new 1, edit/void/post/red and 10 to 2, recheck 3,
    // uncheck own 4, uncheck others 5, everything else -1.
    virtual int GetActionRightBit(int action);
    // The bit deleting asks for: the "编辑" bit that guards the other changes without a right
    // of their own, so a draft can be deleted by whoever may edit it.
    virtual int GetDeleteRightBit() { return GetActionRightBit(eaEdit); }
    // "yyyy-MM-dd-n" on the book's business date, n one above the highest number of that day.
    // Empty when the numbers cannot be read: the save then takes the number itself or stops.
    QString NewDocumentNumber(const QString &table);
    // The highest n of "prefix-n" among the table's numbers (red copies left out; on the server the
    // last the day's counter gave, once it has the day); 0 when none, nullopt when the numbers
    // cannot be read (NumbersRead is false then).
    std::optional<qint64> HighestNumberWithPrefix(const QString &prefix, const QString &table);
    // "yyyy-MM-dd" of the book's business date: the prefix of the day's numbers.
    QString DayPrefix();
    // While a save builds its statements on the server: the next number of the day in table, taken
    // from the day's counter (the same again when the save's transaction is built again); empty
    // when it cannot be taken (NumbersRead is false then). Nullopt otherwise: the caller reads the
    // number itself.
    std::optional<QString> CounterNumber(const QString &table);
    // The tables of the documents a save of this one generates and numbers from the day's counters
    // (a payment with a receipt): taken with the document's own number, in the same exchange.
    virtual QStringList TablesNumberedWith() { return {}; }
    void AssignTo(TDBVoucher *dest);
    Ref<ISqlDataConn> GetSqlDataConn();
    // The database's current time in an UPDATE.
    QString NowSQL();
    QString SelectDialectSQL(const QString &fileText, const QString &serverText);
    QString JoinStatements(const QStringList &statements);
    Ref<IContextMenuAble> GetHoldMenu();
    Ref<IEditable> GetEditOp();
    Ref<IPostAble> GetPostOp();
    Ref<IDelAble> GetDeleteOp();
    Ref<IRedable> GetRedOp();
    Ref<IRecheckAble> GetRecheckOp();
    Ref<IInvalidAble> GetInvalidateOp();
    Ref<IUnCheckAble> GetUncheckOp();
    TSQLVoucherOP *VoucherOp();
    // The status text of the lists ("草稿", "过账", ...); empty for other values.
    static QString StatusText(int status);
    // Stores the common columns 1 to 6 of the SELECT (Status, Comments, SN, VrDate,
    // EstablishTime, ModifiedTime); false for any other column. Null leaves a field alone.
    bool SetCommonFieldValue(int column, const QVariant &value);

    QString className() const override { return QStringLiteral("TDBVoucher"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    IInterface *self() { return static_cast<IViewElement *>(this); }
    bool gate(int maskBit, int rightBit, const Guid &iid, void **out);
    int uncheckRightBit();
    Ref<ILogItem> creator();
    TNoPowerVoucherOP *noPower();
    TInnerElementOp *inner();

    Ref<ISqlAccountBookElement> book_;
    TNotifyEvent menuNotify_;
    std::unique_ptr<TInnerElementOp> inner_;
    std::unique_ptr<TSQLVoucherOP> voucherOp_;
    std::unique_ptr<TNoPowerVoucherOP> noPower_;
    std::unique_ptr<THoldMenuOP> holdMenu_;
    Ref<ILogItem> creator_;
    bool creatorRead_ = false;
    Ref<ILogItem> recheck_;
    QString autoNumber_; // the last number NewDocumentNumber gave, taken again at save when used
    QString autoNumberTable_;
    bool autoNumbered_ = false;
    bool numberFailed_ = false;
    bool quietIdChange_ = false;
    // Numbers a save on the server took from the day's counters: this document's own, and the
    // generated documents' (used: the statements built last hold it).
    struct TTakenNumber
    {
        QString table, prefix, number;
        bool used = false;
    };
    // The next number of the day in each table from its counter, all in one statement committed
    // at once, in the order asked; nullopt on failure.
    std::optional<QList<TTakenNumber>> takeFromCounters(const QStringList &tables);
    void giveBack(const TTakenNumber &taken);
    std::optional<TTakenNumber> ownTaken_;
    QString numberBefore_; // the document's number before it took its own
    QList<TTakenNumber> taken_;
    bool fromCounter_ = false; // a save on the server is building its statements
};

} // namespace zq
