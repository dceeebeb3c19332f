/*
 * Edits a stock transfer between two store rooms on top of the shared line form. LoadFromElement
 * copies the document into the controls, and SaveToElement writes the controls back into whichever
 * transfer element it is given. copy_ is a separate element that supplies the hold menu and
 * follows the ID and rooms of the document on screen. SetAccountBook has to come before loading,
 * because rooms and lines are both obtained from the book.
 */
#include "MoveWareForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "framework/comm/TextUtils.h"
#include "widgets/AdvDrawGrid.h"
#include "framework/opclass/HoldMenuOP.h"

namespace zq {

namespace {

const TVoucherFormText &moveWareText()
{
    static const TVoucherFormText t{
        QStringLiteral("调拨单"),
        // The transfer's page and lists call its date 调库日期.
        QStringLiteral("调库日期"),
        {},
        {},
        GUID_NULL,
        QStringLiteral("保存后,继续新增调拨单"),
        QStringLiteral("确认过账调拨单。\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n"
                       "若不能确定该单据的准确性，建议将其保存为草稿"),
        QStringLiteral("调拨单"),
    };
    return t;
}

// Gives null for an element of another kind, which loading and saving turn into E_FAIL. The
// pointer holds no reference, so it is good only while the caller keeps the element alive.
TMoveWareElement *moveWareOf(IInterface *element)
{
    Ref<IMoveWareElement> m = query<IMoveWareElement>(element);
    return dynamic_cast<TMoveWareElement *>(m.get());
}

// Null when the menu is not a THoldMenuOP; callers test for it.
THoldMenuOP *holdOf(TMoveWareElement *copy)
{
    return dynamic_cast<THoldMenuOP *>(copy->GetHoldMenu().get());
}

} // namespace

TFmMoveWare::TFmMoveWare(QWidget *parent)
    : TFmLinesVoucher(moveWareText(), IID_IMoveWareElement, parent), copy_(make<TMoveWareElement>())
{
    setObjectName(QStringLiteral("FmMoveWare"));
    placeTexts_ = {QStringLiteral("导入配件数据"), QStringLiteral("正在导入")};
    // The flags are loaded now because LoadFromElement passes them to ResetForNew when it meets a
    // new document.
    if (THoldMenuOP *hold = holdOf(copy_.get()))
        hold->LoadFlags();

    auto *lFrom = new QLabel(QStringLiteral("调出库房"), this);
    EFromStoreRoom = new QComboBox(this);
    auto *lTo = new QLabel(QStringLiteral("调入库房"), this);
    EToStoreRoom = new QComboBox(this);
    Header->addWidget(lFrom, 1, 0);
    Header->addWidget(EFromStoreRoom, 1, 1);
    Header->addWidget(lTo, 1, 2);
    Header->addWidget(EToStoreRoom, 1, 3);

    LbLine->setVisible(true);
    LbSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbSum->setMinimumWidth(200);
    AddBodyRow({LbLine}, {LbSum});

    // Each call places its second widget right after its first, so the chain must be set in this
    // order: number, date, employee, source room, target room, lines, comments.
    setTabOrder(ESN, EVrDate);
    setTabOrder(EVrDate, EEmployee);
    setTabOrder(EEmployee, EFromStoreRoom);
    setTabOrder(EFromStoreRoom, EToStoreRoom);
    setTabOrder(EToStoreRoom, Grid);
    setTabOrder(Grid, EComments);

    // The activated signal is sent for the user's choices only. FillRooms selects an entry without
    // it, which is why LoadFromElement sets the rooms of copy_ itself.
    connect(EFromStoreRoom, &QComboBox::activated, this,
            [this] { copy_->FromStoreRoomIID = RoomOf(EFromStoreRoom); });
    connect(EToStoreRoom, &QComboBox::activated, this,
            [this] { copy_->ToStoreRoomIID = RoomOf(EToStoreRoom); });
    FollowLines([this] { UpdateLineTotals(); });
}

TFmMoveWare::~TFmMoveWare() = default;

// Form and copy_ each keep the book: the form fills rooms and lines from it, and copy_ needs its
// own.
HResult TFmMoveWare::SetAccountBook(ISqlAccountBookElement *book)
{
    TFmVoucher::SetAccountBook(book);
    copy_->SetAccountBook(book);
    return S_OK;
}

HResult TFmMoveWare::LoadFromElement(IInterface *element)
{
    TMoveWareElement *doc = moveWareOf(element);
    if (!doc)
        return E_FAIL;
    // A null ID marks a document not stored yet; it gets its starting values before the controls
    // read them below.
    if (doc->IsNullID()) {
        THoldMenuOP *hold = holdOf(copy_.get());
        doc->ResetForNew(hold ? int(hold->HoldFlags) : 3);
    }
    ESN->setText(doc->SN);
    // A document without a valid date opens with today's.
    EVrDate->setDate(doc->VrDate.toQDate().isValid() ? doc->VrDate.toQDate() : QDate::currentDate());
    EComments->setPlainText(doc->Comments);
    // FillRooms may replace a room the book no longer has, writing the first room into the
    // document. The copy_ assignments further down must stay after these calls to take the
    // corrected GUIDs.
    FillRooms(EFromStoreRoom, doc->FromStoreRoomIID);
    FillRooms(EToStoreRoom, doc->ToStoreRoomIID);
    EEmployee->setCurrentText(doc->EmployeeName);
    LoadLines(doc->Lines());
    copy_->SetID(doc->GetID());
    copy_->FromStoreRoomIID = doc->FromStoreRoomIID;
    copy_->ToStoreRoomIID = doc->ToStoreRoomIID;
    UpdateLineTotals();
    return S_OK;
}

HResult TFmMoveWare::SaveToElement(IInterface *element)
{
    TMoveWareElement *doc = moveWareOf(element);
    if (!doc)
        return E_FAIL;
    doc->EnsureLines(); // nothing left to read later over the lines saved now
    SaveLines(doc->WareSetXML, doc->WareSetSummary, doc->WareAmount, doc->WareNumber);
    doc->Status = EIsDraft->isChecked() ? vsDraft : vsPosted;
    doc->Comments = EComments->toPlainText();
    doc->SN = ESN->text().trimmed();
    // If the date in the box cannot be converted, the document keeps the one it had.
    doc->VrDate = TDateTime::fromQDate(EVrDate->date()).value_or(doc->VrDate);
    doc->EmployeeName = EEmployee->currentText();
    // An empty combo gives a null GUID, which is stored as the default room. ValidateContent and
    // ShortLinesOfContent make the same substitution, so the rooms checked are the rooms saved;
    // change the three together.
    const Guid from = RoomOf(EFromStoreRoom), to = RoomOf(EToStoreRoom);
    doc->FromStoreRoomIID = from.isNull() ? GUID_DefaultStoreRoom : from;
    doc->ToStoreRoomIID = to.isNull() ? GUID_DefaultStoreRoom : to;
    doc->ShortStockAccepted = TakeShortStockAccepted();
    return S_OK;
}

// Without a part the price is left as it came in.
void TFmMoveWare::PriceOf(IWareElement *ware, Currency &price)
{
    // Stock moves at what it cost.
    if (ware)
        price = RoundCurrency(2, ware->GetInPerPrice());
}

bool TFmMoveWare::ValidateContent()
{
    const Guid from = RoomOf(EFromStoreRoom), to = RoomOf(EToStoreRoom);
    // Nulls are replaced before comparing. With nothing selected in either combo both sides become
    // the default room and the transfer is refused, although no room was picked twice.
    if ((from.isNull() ? GUID_DefaultStoreRoom : from) == (to.isNull() ? GUID_DefaultStoreRoom : to)) {
        ShowBalloon(EToStoreRoom, QStringLiteral("数据无效"), QStringLiteral("源库房和目标库房不能相同。"));
        return false;
    }
    return ValidateLines(QStringLiteral("配件清单无条目或配件数量为0。"));
}

// Only the source room can run short, as the transfer takes stock from there. The combo's text
// goes along as the room's name.
QList<TShortLine> TFmMoveWare::ShortLinesOfContent()
{
    const Guid from = RoomOf(EFromStoreRoom);
    return ShortLines(lines_.get(), from.isNull() ? GUID_DefaultStoreRoom : from,
                      EFromStoreRoom->currentText());
}

Ref<IEditDialog> NewMoveWareForm(ISqlAccountBookElement *book)
{
    auto *f = new TFmMoveWare;
    // The reference is taken before the form is used, and returning it hands the form to the
    // caller; the form has no parent widget to own it.
    Ref<IEditDialog> dialog(static_cast<IEditDialog *>(f));
    f->SetAccountBook(book);
    return dialog;
}

} // namespace zq
