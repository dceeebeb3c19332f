/*
 * Builds a record form from a kind's description and moves values between its boxes and a record;
 * the customer form adds a choice of price style. NewRecordForm constructs the form and then calls
 * Build, which must run before anything is loaded. LoadFromElement fills the boxes and the working
 * copy copy_, Validate checks against that copy, and SaveToElement writes the boxes into it and
 * assigns it to the record. Boxes are found by column name in boxes_, so a plain field needs no
 * code of its own.
 */
#include "FmMasterRecord.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/MenuActions.h"
#include "masterdata/Customer.h"
#include "framework/comm/Format.h"
#include "widgets/IntEdit.h"
#include "widgets/MoneyEdit.h"
#include "framework/opclass/HoldMenuOP.h"
#include "framework/opclass/OpHelpers.h"
#include "widgets/RequiredMark.h"
#include "widgets/UserMessages.h"

namespace zq {

TFmMasterRecord::TFmMasterRecord(const TRecordKind &kind, QWidget *parent)
    : TFmRecord(kind.Form.Caption, kind.Form.ContinueText, parent), kind_(kind), copy_(kind.NewRecord())
{
    const TRecordForm &form = kind.Form;
    setObjectName(form.Name);
    // Without items to keep there is no menu to offer; LoadFromElement makes the same test to
    // choose how a new record is emptied.
    OffersHoldMenu = !kind.HoldItems.isEmpty();
    // The keep flags of the working copy, stored under its class name.
    holdMask();
}

// Separate from the constructor because it calls the virtual AddKindControls, which during base
// construction would not reach the derived class.
void TFmMasterRecord::Build()
{
    const TRecordKind &kind = kind_;
    const TRecordForm &form = kind.Form;
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    Body->addLayout(grid);
    // Texts the record cuts by bytes are not limited by the box: the record cuts them.
    auto limit = [&](QLineEdit *box, const QString &column) {
        // An unknown column or a limit of 0 leaves the box unlimited. setMaxLength counts
        // characters, while GBK needs two bytes for a Chinese one: 50 of them would pass a limit
        // of 50 yet take 100 bytes.
        const int i = kind.IndexOf(column);
        if (i >= 0 && kind.Columns[i].Limit > 0 && kind.Cut != TTextCut::GbkBytes)
            box->setMaxLength(kind.Columns[i].Limit);
    };

    ESerialCode = new QLineEdit(this);
    ESerialCode->setObjectName(QStringLiteral("ESerialCode"));
    limit(ESerialCode, QStringLiteral("SerialCode"));
    if (!form.NumberButton.isEmpty()) {
        LNumber = FlatButton(form.NumberButton);
        LNumber->setObjectName(QStringLiteral("LCustSN"));
        LNumber->setToolTip(QStringLiteral("单击自动生成编号"));
        connect(LNumber, &QPushButton::clicked, this, [this] { SetNumber(); });
        grid->addWidget(LNumber, 0, 0);
    } else {
        grid->addWidget(new QLabel(form.NumberLabel, this), 0, 0);
    }
    grid->addWidget(ESerialCode, 0, 1);

    LFullName = new QLabel(form.NameLabel, this);
    LFullName->setObjectName(QStringLiteral("LFullName"));
    EName = new QLineEdit(this);
    EName->setObjectName(form.NameBox);
    limit(EName, kind.NameColumn);
    grid->addWidget(WithRequiredMark(LFullName), 1, 0);
    grid->addWidget(EName, 1, 1, 1, 3);

    // Fields run two to a row, with captions in columns 0 and 2. Three plain fields land at row 2
    // column 0, row 2 column 2 and row 3 column 0.
    int row = 2, col = 0;
    for (const TFormField &field : form.Fields) {
        const int i = kind.IndexOf(field.Column);
        // A field without a label takes its column's caption. With neither, the caption stays
        // empty.
        const QString label = field.Label.isEmpty() && i >= 0 ? kind.Columns[i].Caption : field.Label;
        QLineEdit *box = nullptr;
        QWidget *caption = nullptr;
        if (field.Type == TFormField::Money || field.Type == TFormField::MoneyNoUnit) {
            // Money boxes get no length limit from the column; only plain boxes pass through
            // limit.
            auto *money = new TMoneyEdit(this);
            money->SetShowMoneyUnit(field.Type == TFormField::Money);
            box = money;
        } else {
            box = new QLineEdit(this);
            limit(box, field.Column);
        }
        box->setObjectName(QStringLiteral("E") + field.Column);
        if (field.Type == TFormField::Picture) {
            auto *button = FlatButton(QStringLiteral("图释路径..."));
            connect(button, &QPushButton::clicked, this, [this, box] { ChoosePicture(box); });
            caption = button;
            // Set after limit, so 255 replaces the column's own limit for a path.
            box->setMaxLength(255);
        } else {
            caption = new QLabel(label, this);
        }
        // A picture's path takes a whole row.
        if (field.Type == TFormField::Picture && col != 0) {
            ++row;
            col = 0;
        }
        grid->addWidget(caption, row, col);
        if (field.Suffix.isEmpty()) {
            grid->addWidget(box, row, col + 1, 1, field.Type == TFormField::Picture ? 3 : 1);
        } else {
            auto *line = new QHBoxLayout;
            line->addWidget(box, 1);
            line->addWidget(new QLabel(field.Suffix, this));
            grid->addLayout(line, row, col + 1);
        }
        // Loading and saving walk this map, so the field's column name must be one the record
        // knows.
        boxes_.insert(field.Column, box);
        if (field.Type == TFormField::Picture || col == 2) {
            ++row;
            col = 0;
        } else {
            col = 2;
        }
    }
    // A half-filled last row counts as used: after three fields col is 2 and row 3, so the kind's
    // controls start at row 4.
    AddKindControls(grid, col == 0 ? row : row + 1);
    EName->setFocus();
    WatchKeys();
}

// Null when the column has no box or its box is not a money box, so callers must check.
TMoneyEdit *TFmMasterRecord::MoneyBox(const QString &column) const
{
    return dynamic_cast<TMoneyEdit *>(boxes_.value(column));
}

// Loads the flags on every call, so a new record is reset by the stored choice of that moment. 0
// means there is no such keep menu.
int TFmMasterRecord::holdMask()
{
    auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get());
    if (!hold)
        return 0;
    hold->LoadFlags();
    return int(hold->HoldFlags);
}

// Kinds are compared by address, so a record of another kind is refused even if it is the same
// class, and the form must be given the kind's own object, not a copy.
TMasterRecord *TFmMasterRecord::recordOf(IInterface *element) const
{
    Ref<IInterface> instance(element);
    auto *record = dynamic_cast<TMasterRecord *>(query<ISqlBaseElement>(instance).get());
    return record && &record->Kind() == &kind_ ? record : nullptr;
}

// A record without an ID is emptied first, in the element itself: completely, or by the keep flags
// when the kind has items to keep. An existing record is only read.
HResult TFmMasterRecord::LoadFromElement(IInterface *element)
{
    TMasterRecord *record = recordOf(element);
    if (!record)
        return E_FAIL;
    if (record->IsNullID()) {
        if (kind_.HoldItems.isEmpty())
            record->ClearFields();
        else
            record->ResetForNew(holdMask());
    }
    ESerialCode->setText(record->Text(QStringLiteral("SerialCode")));
    EName->setText(record->GetName());
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        // A money box is a line edit too, so the cast has to be tried first; otherwise its value
        // would go in as plain text.
        if (auto *money = dynamic_cast<TMoneyEdit *>(it.value()))
            money->SetValue(record->Money(it.key())); // all four decimals
        else
            it.value()->setText(record->Text(it.key()));
    }
    EComments->setPlainText(record->Comments);
    FillKindControls(record);
    // Copied last, so the working copy also has the reset values and the columns that no box
    // shows.
    record->AssignTo(copy_.get());
    return S_OK;
}

// The order decides who wins when a column is written twice: the boxes first, then the kind's
// fixed values, then the kind's own controls. The record changes only with the final assignment.
HResult TFmMasterRecord::SaveToElement(IInterface *element)
{
    TMasterRecord *record = recordOf(element);
    if (!record)
        return E_FAIL;
    copy_->SetValue(QStringLiteral("SerialCode"), QVariant(ESerialCode->text()));
    copy_->SetValue(kind_.NameColumn, QVariant(EName->text()));
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        if (auto *money = dynamic_cast<TMoneyEdit *>(it.value()))
            copy_->SetValue(it.key(), money->Value());
        else
            copy_->SetValue(it.key(), QVariant(it.value()->text()));
    }
    copy_->Comments = EComments->toPlainText();
    for (const auto &[column, value] : kind_.Form.Fixed)
        copy_->SetValue(column, value);
    WriteKindControls(copy_.get());
    copy_->AssignTo(record);
    return S_OK;
}

// If no code can be made, the box keeps its text.
void TFmMasterRecord::SetNumber()
{
    QString code;
    if (copy_->NewCode(kind_.Table, code))
        ESerialCode->setText(code);
}

// Refuses an empty name, then a name already taken, the latter only for kinds that have a text for
// it.
bool TFmMasterRecord::Validate()
{
    const TRecordForm &form = kind_.Form;
    // Blanks make a name: only an empty box is refused.
    const QString name = EName->text();
    // Taken from the label on the form, so the message names the box as the user sees it.
    const QString label = LFullName->text();
    if (name.isEmpty()) {
        const QString title = Format(QStringLiteral("%s 不能为空。"), {label});
        if (form.EmptyNameBalloon) {
            ShowBalloon(EName, title, form.EmptyNameText);
        } else {
            // ShowBalloon is not used on this path, so the texts it would have kept are stored
            // here.
            BalloonTitle = title;
            BalloonText = form.EmptyNameText;
            TellUser(title + form.EmptyNameText, windowTitle(), MB_ICONWARNING);
            EName->setFocus();
        }
        return false;
    }
    // The copy carries the record's IID: its own row does not count.
    if (!form.TakenNameText.isEmpty() && copy_->IsNameTaken(name)) {
        ShowBalloon(EName, Format(QStringLiteral("%s 不能重复。"), {label}),
                    Format(form.TakenNameText, {name}));
        return false;
    }
    return true;
}

// Adds nothing when the working copy has no keep menu.
void TFmMasterRecord::FillHoldMenu(QMenu *menu)
{
    Ref<IContextMenuAble> hold = copy_->GetHoldMenu();
    if (!hold)
        return;
    TMenuItemDynArray items;
    hold->GetMenuItems(items, GUID_NULL, {});
    AddMenuItems(menu, items);
}

// ---- Customer -----------------------------------------------------------------------------------

TFmCustomer::TFmCustomer(const TRecordKind &kind, QWidget *parent) : TFmMasterRecord(kind, parent) {}

// Called by Build with the first free row; the group spans all four grid columns.
void TFmCustomer::AddKindControls(QGridLayout *grid, int row)
{
    auto *box = new QGroupBox(QStringLiteral("对该客户的报价采用:"), this);
    box->setObjectName(QStringLiteral("EPriceStyle"));
    auto *layout = new QGridLayout(box);
    // The order is fixed by the stored data: the index of a button is the PriceStyle that is
    // saved. Moving an entry would change the meaning of existing records.
    const char *items[] = {"报价=对该客户最近销价", "报价=参考销价*折扣率", "报价=进价(加权平均)*加价率"};
    for (int i = 0; i < 3; ++i) {
        styles_[i] = new QRadioButton(QString::fromUtf8(items[i]), box);
        layout->addWidget(styles_[i], i, 0);
        connect(styles_[i], &QRadioButton::toggled, this, [this] { UpdateRates(); });
    }
    EPriceRate1 = new TIntEdit(box);
    EPriceRate1->setObjectName(QStringLiteral("EPriceRate1"));
    // Rates are percentages: 90 on a reference price of 50 quotes 45, and 100 leaves it unchanged.
    EPriceRate1->SetMinValue(10);
    EPriceRate1->SetMaxValue(200);
    EPriceRate1->SetValue(100);
    EPriceRate2 = new TIntEdit(box);
    EPriceRate2->setObjectName(QStringLiteral("EPriceRate2"));
    // A markup starts at 100, so the quote is not below the average cost; the preset 120 turns a
    // cost of 50 into 60.
    EPriceRate2->SetMinValue(100);
    EPriceRate2->SetMaxValue(300);
    EPriceRate2->SetValue(120);
    layout->addWidget(EPriceRate1, 1, 1);
    layout->addWidget(EPriceRate2, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("%"), box), 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("%"), box), 2, 2);
    layout->setColumnStretch(3, 1);
    grid->addWidget(box, row, 0, 1, 4);
    // Must follow the making of both rate boxes: checking the button fires toggled, and
    // UpdateRates then uses them.
    styles_[0]->setChecked(true);
    UpdateRates();
}

// Gives 0 to 2, and 0 also when no button is checked.
int TFmCustomer::chosenStyle() const
{
    for (int i = 0; i < 3; ++i)
        if (styles_[i]->isChecked())
            return i;
    return 0;
}

// Switching styles toggles two buttons, so this runs twice. It reads the present state instead of
// the signal's value, and the last call leaves the right box visible.
void TFmCustomer::UpdateRates()
{
    const int style = chosenStyle();
    EPriceRate1->setVisible(style == 1);
    EPriceRate2->setVisible(style == 2);
}

// The rate goes only into the box of its own style. An unknown style, such as 7, shows as style 0
// and is then saved as 0.
void TFmCustomer::FillKindControls(TMasterRecord *record)
{
    const int style = record->Int(QStringLiteral("PriceStyle"));
    const int rate = record->Int(QStringLiteral("PriceRate"));
    if (style == 1)
        EPriceRate1->SetValue(rate);
    else if (style == 2)
        EPriceRate2->SetValue(rate);
    styles_[style == 1 || style == 2 ? style : 0]->setChecked(true);
    UpdateRates();
}

// Style 0 uses no rate and stores 100. Style 2 with 120 in its box stores 2 and 120.
void TFmCustomer::WriteKindControls(TMasterRecord *record)
{
    const int style = chosenStyle();
    record->SetValue(QStringLiteral("PriceStyle"), style);
    record->SetValue(QStringLiteral("PriceRate"), style == 1   ? EPriceRate1->Value()
                                                  : style == 2 ? EPriceRate2->Value()
                                                               : 100);
}

// ---- Factory ------------------------------------------------------------------------------------

Ref<IEditDialog> NewRecordForm(const TRecordKind &kind)
{
    // A kind without a caption has no form, so callers must expect a null reference.
    if (kind.Form.Caption.isEmpty())
        return {};
    // The customer's form has controls of its own.
    auto *form = &kind == &CustomerKind() ? new TFmCustomer(kind) : new TFmMasterRecord(kind);
    // Called on the finished object, so AddKindControls reaches the customer's version.
    form->Build();
    return Ref<IEditDialog>(static_cast<IEditDialog *>(form));
}

} // namespace zq
