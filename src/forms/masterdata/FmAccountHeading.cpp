/*
 * Shows an account heading in a small record form and writes the edited number, name and remarks
 * back. LoadFromElement fills the boxes and makes copy_, the private working copy; SetNumber and
 * SaveToElement both work through that copy and so need a load first. SetAccountBook has to come
 * before the load to serve as the fallback book.
 */
#include "FmAccountHeading.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "masterdata/AccountHeading.h"

namespace zq {

namespace {

// Null when the object behind the interface is another class. The pointer carries no reference of
// its own, so the caller must keep the element alive while using it.
TAccountHeadingElement *headingOf(IInterface *element)
{
    return dynamic_cast<TAccountHeadingElement *>(query<IAccountHeadingElement>(element).get());
}

} // namespace

TFmAccountHeading::TFmAccountHeading(QWidget *parent)
    : TFmRecord(QStringLiteral("会计科目"), QStringLiteral("保存后,继续新增一般会计科目"), parent)
{
    setObjectName(QStringLiteral("FmAccountHeading"));
    // A heading keeps nothing from one entry to the next: ">>" has no menu to offer.
    OffersHoldMenu = false;

    auto *grid = new QGridLayout;
    LCustSN = FlatButton(QStringLiteral("科目编号>>"));
    LCustSN->setObjectName(QStringLiteral("LCustSN"));
    LCustSN->setToolTip(QStringLiteral("单击自动生成编号"));
    ESerialCode = new QLineEdit(this);
    ESerialCode->setObjectName(QStringLiteral("ESerialCode"));
    ESerialCode->setMaxLength(50);
    EHeadingName = new QLineEdit(this);
    EHeadingName->setObjectName(QStringLiteral("EHeadingName"));
    EHeadingName->setMaxLength(50);
    EAccountHeadType = new QLineEdit(this);
    EAccountHeadType->setObjectName(QStringLiteral("EAccountHeadType"));
    EAccountHeadType->setReadOnly(true);
    // Read only and without focus: the direction is shown, and Tab passes it by.
    EAccountHeadType->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(LCustSN, 0, 0);
    grid->addWidget(ESerialCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("科目名称"), this), 1, 0);
    grid->addWidget(EHeadingName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("科目类型"), this), 2, 0);
    grid->addWidget(EAccountHeadType, 2, 1);
    grid->setColumnStretch(2, 1);
    Body->addLayout(grid);

    connect(LCustSN, &QPushButton::clicked, this, [this] { SetNumber(); });
    WatchKeys();
}

TFmAccountHeading::~TFmAccountHeading() = default;

// Clearing a new heading changes the element itself, and it happens before the boxes are filled
// and the copy is taken, so both start from the emptied state.
HResult TFmAccountHeading::LoadFromElement(IInterface *element)
{
    TAccountHeadingElement *heading = headingOf(element);
    if (!heading)
        return E_FAIL;
    // Each new heading of a series starts empty; its folder and direction stay.
    if (heading->IsNullID())
        heading->ClearFields();
    EComments->setPlainText(heading->Comments);
    EHeadingName->setText(heading->GetHeadingName());
    ESerialCode->setText(heading->Text(QStringLiteral("SerialCode")));
    EAccountHeadType->setText(heading->GetDirection() ? QStringLiteral("收入科目")
                                                      : QStringLiteral("支出科目"));
    // Each load makes a fresh copy of the same kind, so nothing of the heading loaded before can
    // remain. The form's book is used only if the heading brought none.
    copy_ = make<TAccountHeadingElement>(heading->Kind());
    heading->AssignTo(copy_.get());
    if (!copy_->GetAccountBook())
        copy_->SetAccountBook(book_.lock().get());
    return S_OK;
}

// Fails if nothing was loaded. The whole copy is assigned back, so values without an editable box,
// such as the direction, return as they were loaded.
HResult TFmAccountHeading::SaveToElement(IInterface *element)
{
    TAccountHeadingElement *heading = headingOf(element);
    if (!heading || !copy_)
        return E_FAIL;
    copy_->Comments = EComments->toPlainText();
    copy_->SetValue(QStringLiteral("HeadingName"), EHeadingName->text());
    copy_->SetValue(QStringLiteral("SerialCode"), ESerialCode->text());
    copy_->AssignTo(heading);
    return S_OK;
}

void TFmAccountHeading::ModeChanged(bool)
{
    EHeadingName->setFocus();
}

bool TFmAccountHeading::Validate()
{
    // Only an empty name is refused: blanks pass.
    if (!EHeadingName->text().isEmpty())
        return true;
    ShowBalloon(EHeadingName, QStringLiteral("费用类型不能为空。"),
                QStringLiteral("提示:在本系统中,该项为必填项"));
    return false;
}

// Only fills the box; the number reaches the heading with SaveToElement. Before a load the click
// does nothing.
void TFmAccountHeading::SetNumber()
{
    if (copy_)
        ESerialCode->setText(copy_->NextSerialCode());
}

} // namespace zq
