/*
 * Builds the dialog in which a document is entered, runs it and reports the outcome as a code,
 * while a derived kind supplies the number, the extra checks and the short stock lines through
 * virtual methods. ShowForNew and ShowForEdit both lead to run, which waits until accept or reject
 * has closed the form. The save actions set confirmPost_, two of them also the draft box, and then
 * Validate decides whether accept is reached. Element boxes are registered in choices_, and a
 * button, a double-click or Enter ends in ChooseInto, which needs a live account book.
 */
#include "VoucherForm.h"

#include <QAbstractItemView>
#include <QRegularExpression>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/comm/Conversation.h"
#include "widgets/MenuActions.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "widgets/UserMessages.h"
#include "widgets/FormHelpers.h"
#include "framework/comm/InterfaceAnswers.h"
#include "widgets/ElementEdit.h"
#include "framework/opclass/OpHelpers.h"
#include "widgets/WindowPlace.h"

namespace zq {

namespace {

// A function-local static is made on first use, so SetRunner works even before main. The reference
// lets SetRunner replace the one runner that all voucher forms share.
TFmVoucher::Runner &runner()
{
    static TFmVoucher::Runner r;
    return r;
}

// With no focus policy the button stays out of the tab order, and a click leaves the cursor in the
// box being edited.
QPushButton *flatButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

void TFmVoucher::SetRunner(Runner r)
{
    runner() = std::move(r);
}

TFmVoucher::TFmVoucher(const TVoucherFormText &text, QWidget *parent) : TEditDialog(parent), text_(text)
{
    setWindowTitle(text.Caption);
    // At least this size; a larger screen shows more lines at first.
    resize(660, 453);
    KeepWindowPlace(this, QStringLiteral("Voucher.") + text.Caption, 0.7);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    // The title font starts from the form's font, so only size, weight and underline differ.
    Title = new QLabel(text.Caption, this);
    QFont tf = f;
    tf.setPixelSize(21);
    tf.setBold(true);
    tf.setUnderline(true);
    Title->setFont(tf);
    Title->setAlignment(Qt::AlignCenter);
    EIsDraft = new QCheckBox(QStringLiteral("草稿?"), this);

    LSn = flatButton(QStringLiteral("单据编号>>"), this);
    LSn->setToolTip(QStringLiteral("单击自动生成编号"));
    ESN = new QLineEdit(this);
    ESN->setMaxLength(50);
    LDate = new QLabel(text.DateLabel, this);
    EVrDate = new QDateEdit(this);
    EVrDate->setCalendarPopup(true);
    EVrDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    LEmployee = new QLabel(QStringLiteral("经办人"), this);
    EEmployee = new QComboBox(this);
    // Must come before lineEdit() is used: a combo box that is not editable has none and returns
    // null.
    EEmployee->setEditable(true);
    EEmployee->lineEdit()->setMaxLength(50);

    BSelectPartner = flatButton(text.PartnerButton, this);
    BSelectPartner->setToolTip(QStringLiteral("单击选择..."));
    EPartner = new TElementEdit(this);
    // Registered even when the folder is null. Such a box stays hidden, and Validate skips its
    // check by the same null test.
    AddChoice(EPartner, text.PartnerFolder);
    // A kind without a counterpart (the transfer) shows neither the button nor the box.
    BSelectPartner->setVisible(!text.PartnerFolder.isNull());
    EPartner->setVisible(!text.PartnerFolder.isNull());

    EComments = new QPlainTextEdit(this);
    CbContinue = new QCheckBox(text.ContinueText, this);
    // Ticking this says what happens after the save and is no part of the document, so it is kept
    // out of what reject asks about.
    changes_.Ignore(CbContinue);
    BOption = new QToolButton(this);
    BOption->setText(QStringLiteral(">>"));
    BOption->setVisible(false);
    BtOK = new QPushButton(QStringLiteral("确定"), this);
    SbSave = new QToolButton(this);
    SbSave->setArrowType(Qt::DownArrow);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    // QDialog would otherwise let Enter in a box press one of these buttons.
    for (QPushButton *b : {BtOK, BtCancel})
        b->setAutoDefault(false);
    SaveMenu = new QMenu(this);
    QAction *draft = SaveMenu->addAction(QStringLiteral("存为草稿(&D)"));
    QAction *post = SaveMenu->addAction(QStringLiteral("单据过帐(&P)"));
    // Places the widgets made above, so each of them has to exist by now. A kind's constructor
    // runs later and finds Header and Body ready.
    layOut();

    connect(LSn, &QPushButton::clicked, this, [this] { SetNumber(); });
    connect(BSelectPartner, &QPushButton::clicked, this, [this] { ChoosePartner(QString()); });
    connect(BtOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbSave, &QToolButton::clicked, this,
            [this] { SaveMenu->popup(BtOK->mapToGlobal(QPoint(0, BtOK->height()))); });
    connect(draft, &QAction::triggered, this, [this] { OkAsDraft(); });
    connect(post, &QAction::triggered, this, [this] { OkAsPost(); });
    connect(CbContinue, &QCheckBox::toggled, BOption, &QWidget::setVisible);
    // The menu is built anew at each click, so it shows the present state of the kind's keep menu.
    // popup() returns at once, which is why the menu lives on the heap and deletes itself on
    // closing.
    connect(BOption, &QToolButton::clicked, this, [this] {
        Ref<IContextMenuAble> hold = HoldMenu();
        if (!hold)
            return;
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        TMenuItemDynArray items;
        hold->GetMenuItems(items, GUID_NULL, {});
        AddMenuItems(menu, items);
        menu->popup(BOption->mapToGlobal(QPoint(0, BOption->height())));
    });
    ESN->setFocus();
}

TFmVoucher::~TFmVoucher() = default;

void TFmVoucher::layOut()
{
    // Layouts only, no containers: the widgets stay children of the form, so the tab order is
    // still the order they were made in (and the kinds' setTabOrder calls).
    Form = new QVBoxLayout(this);
    Form->setContentsMargins(8, 4, 8, 8);
    Form->setSpacing(6);

    // The title centred over the form, the draft box at the right.
    auto *top = new QHBoxLayout;
    // A blank as wide as the draft box balances it. Without it the title would stand half that
    // width left of the centre.
    top->addSpacing(EIsDraft->sizeHint().width());
    top->addStretch(1);
    top->addWidget(Title);
    top->addStretch(1);
    top->addWidget(EIsDraft);
    Form->addLayout(top);

    // Three caption and box pairs a row; the boxes share the width.
    Header = new QGridLayout;
    Header->setHorizontalSpacing(4);
    Header->setVerticalSpacing(6);
    // Only the box columns stretch, the captions keep their own width. Of 800 pixels for the
    // boxes, number and employee get 300 each and the date 200.
    Header->setColumnStretch(1, 3);
    Header->setColumnStretch(3, 2);
    Header->setColumnStretch(5, 3);
    Header->setColumnMinimumWidth(1, 150);
    Header->setColumnMinimumWidth(3, 110);
    Header->setColumnMinimumWidth(5, 150);
    Header->addWidget(LSn, 0, 0);
    Header->addWidget(ESN, 0, 1);
    Header->addWidget(LDate, 0, 2);
    Header->addWidget(EVrDate, 0, 3);
    Header->addWidget(LEmployee, 0, 4);
    Header->addWidget(EEmployee, 0, 5);
    if (!text_.PartnerFolder.isNull()) {
        Header->addWidget(BSelectPartner, 1, 0);
        Header->addWidget(EPartner, 1, 1, 1, 3);
    }
    Form->addLayout(Header);

    Body = new QVBoxLayout;
    Body->setSpacing(6);
    Form->addLayout(Body);

    EComments->setMinimumHeight(44);
    Form->addWidget(EComments, 1);

    auto *foot = new QHBoxLayout;
    foot->addWidget(CbContinue);
    foot->addWidget(BOption);
    foot->addStretch(1);
    auto *ok = new QHBoxLayout;
    // No gap, so 确定 and its arrow read as one split button.
    ok->setSpacing(0);
    BtOK->setMinimumSize(80, 28);
    SbSave->setFixedSize(18, 28);
    ok->addWidget(BtOK);
    ok->addWidget(SbSave);
    foot->addLayout(ok);
    BtCancel->setMinimumSize(78, 28);
    foot->addWidget(BtCancel);
    Form->addLayout(foot);
}

// The stretch sits between the groups: with two widgets left and one right it is item 2 of the
// row. The row is returned so that the caller can add to it; Body owns it.
QHBoxLayout *TFmVoucher::AddBodyRow(std::initializer_list<QWidget *> left,
                                    std::initializer_list<QWidget *> right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    for (QWidget *w : left)
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget *w : right)
        row->addWidget(w);
    Body->addLayout(row);
    return row;
}

// Swaps the stretch layOut gave: Body had none and the memo 1. The memo's fixed height then
// replaces its minimum of 44, so the grids get all the extra height.
void TFmVoucher::SetBodyGrows()
{
    Form->setStretchFactor(Body, 1);
    Form->setStretchFactor(EComments, 0);
    EComments->setFixedHeight(46);
}

// The cast matters: the class has two bases, and the caller needs the address of the
// IAccountBookSyntax part, which a plain this would not give through a void pointer. The reference
// added here is the caller's to release.
HResult TFmVoucher::queryInterface(const Guid &iid, void **out)
{
    if (iid == IAccountBookSyntax::IID) {
        *out = static_cast<IAccountBookSyntax *>(this);
        addRef();
        return S_OK;
    }
    return TEditDialog::queryInterface(iid, out);
}

// The book is held weakly, so an open form does not keep it alive and GetAccountBook may return
// null later. Employees come as one text with a name per line; splitting on runs of CR and LF and
// skipping empty parts turns "A\r\n\r\nB\r\n" into A and B. Clearing first keeps a former book's
// names out.
HResult TFmVoucher::SetAccountBook(ISqlAccountBookElement *book)
{
    book_ = WeakRef<ISqlAccountBookElement>(book);
    EEmployee->clear();
    if (auto zq = query<IZqAccountBookElement>(book))
        if (Ref<IMyCompanyElement> company = zq->GetMyCompanyInfo())
            for (const QString &name : company->GetEmployees().split(
                     QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
                EEmployee->addItem(name);
    return S_OK;
}

// The ">>" button is set by hand because toggled fires only when the tick changes, not when the
// form is shown again with the tick still on.
int TFmVoucher::ShowForNew()
{
    CbContinue->setVisible(true);
    BOption->setVisible(CbContinue->isChecked());
    return run(true);
}

int TFmVoucher::ShowForEdit()
{
    CbContinue->setVisible(false);
    BOption->setVisible(false);
    return run(false);
}

// Returns erCancelled unless the form was accepted. An edit gives erSaved even if the hidden
// continue box is still ticked; only a new entry can give erSavedAndNew.
int TFmVoucher::run(bool isNew)
{
    // What the command said before (a failed posting that brings the form back) comes first.
    ShowNoticesBeforeAWindow();
    isNew_ = isNew;
    // show() does not reset the result, so an Accepted from an earlier run would otherwise count
    // for this one.
    setResult(QDialog::Rejected);
    ESN->setFocus();
    if (const Runner &r = runner()) {
        show();
        // Lets the events of showing the form run before the mark, so that only what the runner
        // does afterwards counts as a change.
        QApplication::processEvents();
        changes_.Mark();
        r(*this);
        hide();
    } else {
        changes_.Mark();
        exec();
    }
    if (result() != QDialog::Accepted)
        return erCancelled;
    return isNew && CbContinue->isChecked() ? erSavedAndNew : erSaved;
}

// The plain button asks before posting, since the user may have overlooked that the draft box is
// empty. Nothing is stored here: accept only closes the form, and run reports it.
void TFmVoucher::OkClicked()
{
    confirmPost_ = true;
    if (Validate())
        accept();
}

// The box is set before Validate because Validate reads it to skip the posting question and the
// stock check. It stays ticked if a check fails.
void TFmVoucher::OkAsDraft()
{
    confirmPost_ = false;
    EIsDraft->setChecked(true);
    if (Validate())
        accept();
}

// Choosing the menu entry already answers the posting question, so confirmPost_ is off. Short
// stock lines are still put to the user.
void TFmVoucher::OkAsPost()
{
    confirmPost_ = false;
    EIsDraft->setChecked(false);
    if (Validate())
        accept();
}

void TFmVoucher::SetNumber()
{
    ESN->setText(NewNumber());
}

// The textEdited signal comes from typing only, not from text set by code, so a chosen element
// does not mark itself as edited. The handler looks the entry up again because appending to
// choices_ can move the entries.
void TFmVoucher::AddChoice(TElementEdit *edit, const Guid &folder, const Guid &kind)
{
    choices_.append({edit, folder, kind});
    OwnEnter << edit;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        if (TChoice *c = choiceOf(edit))
            c->Edited = true;
    });
}

// Applies to later choices only; an element already in the box is not checked again.
void TFmVoucher::SetChoiceKind(TElementEdit *edit, const Guid &kind)
{
    if (TChoice *c = choiceOf(edit))
        c->Kind = kind;
}

// The pointer is good only until the next AddChoice. Null means the object is not a registered
// box, which lets eventFilter pass in whatever it watches.
TFmVoucher::TChoice *TFmVoucher::choiceOf(QObject *edit)
{
    for (TChoice &c : choices_)
        if (c.Edit == edit)
            return &c;
    return nullptr;
}

// Returns false and leaves the box as it was when the box is unknown, the book is gone, the user
// chose nothing or the element does not answer the wanted kind.
bool TFmVoucher::ChooseInto(TElementEdit *edit, const QString &search, const Guid &in)
{
    TChoice *choice = choiceOf(edit);
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    if (!choice || !book || !GlobalProgram)
        return false;
    Ref<IInterface> folder = book->ResolvePath((in.isNull() ? choice->Folder : in).toString());
    Ref<IInterface> chosen = GlobalProgram->SelectElement(folder.get(), search);
    if (!chosen)
        return false;
    if (!choice->Kind.isNull() && !answers(chosen.get(), choice->Kind))
        return false;
    edit->SetElement(chosen);
    // Text and element agree again, so the next Enter moves on instead of searching.
    choice->Edited = false;
    if (edit == EPartner)
        PartnerChosen();
    return true;
}

// The texts are kept before the balloon is shown, so they can be read even when there is no
// GlobalProgram to show it.
void TFmVoucher::ShowBalloon(QWidget *control, const QString &title, const QString &text)
{
    BalloonTitle = title;
    BalloonText = text;
    if (control)
        control->setFocus();
    if (GlobalProgram)
        GlobalProgram->ShowControlBalloon(control, title, text);
}

// Stops at the first failed check, which leaves the form open. The cheap checks come first, so the
// user is questioned only about an entry that could be saved.
bool TFmVoucher::Validate()
{
    BalloonTitle.clear();
    BalloonText.clear();
    const QString required = QStringLiteral("必录项");
    if (ESN->text().trimmed().isEmpty()) {
        ShowBalloon(ESN, required,
                    Format(QStringLiteral("[%s]不能为空。\r\n点击 单据编号>> 标签按钮可自动生成编号。"),
                           {QStringLiteral("单据编号")}));
        return false;
    }
    if (!ValidateNumber())
        return false;
    // Asks for an element, not for text: a name that was typed but never chosen is refused.
    if (!text_.PartnerFolder.isNull() && !EPartner->HasElement()) {
        ShowBalloon(EPartner, required,
                    Format(QStringLiteral("[%s]不能为空。\r\n点击 %s... 标签按钮可进行选择输入。"),
                           {text_.PartnerName, text_.PartnerName}));
        return false;
    }
    if (!ValidateContent())
        return false;
    // A kind without posting (the quotation) asks nothing.
    if (!EIsDraft->isChecked() && confirmPost_ && !text_.ConfirmText.isEmpty()) {
        // Anything but OK puts the focus on the draft box, where the user can settle for a draft
        // instead.
        if (AskUser(text_.ConfirmText, text_.ConfirmCaption, MB_ICONWARNING | MB_OKCANCEL) != IDOK) {
            EIsDraft->setFocus();
            return false;
        }
    }
    // Asked whichever way the posting was chosen, and only once: the save finds it answered.
    shortAccepted_ = false;
    if (!EIsDraft->isChecked()) {
        const QList<TShortLine> shortLines = ShortLinesOfContent();
        if (!RunWithUser(
                [&] { return AcceptShortLines(windowTitle(), ESN->text().trimmed(), shortLines); })) {
            EIsDraft->setFocus();
            return false;
        }
        // Stays false when nothing was short, so the save never takes a question that was not
        // asked for an answered one.
        shortAccepted_ = !shortLines.isEmpty();
    }
    return true;
}

// A double-click on an enabled box opens the selection with no search text and is consumed even if
// nothing is chosen. Enter searches for the typed text when the box was edited or is empty: after
// typing "ab" it searches "ab" and moves on only if an element was taken. With an unedited element
// in the box, Enter just moves on.
bool TFmVoucher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        if (TChoice *c = choiceOf(watched); c && c->Edit->isEnabled()) {
            ChooseInto(c->Edit, QString());
            return true;
        }
    TChoice *choice = event->type() == QEvent::KeyPress ? choiceOf(watched) : nullptr;
    if (choice) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (choice->Edited || !choice->Edit->HasElement()) {
                const QString typed = choice->Edit->text().trimmed();
                if (!ChooseInto(choice->Edit, typed))
                    return true;
            }
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A step of 0 means the key does not move the focus. Escape gets through to QDialog, which calls
// reject and so the question about changes.
void TFmVoucher::keyPressEvent(QKeyEvent *event)
{
    if (const int step = FocusMoveOfKey(this, event, OwnEnter)) {
        step > 0 ? focusNextChild() : focusPreviousChild();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter never closes the form: only 确定 does
    QDialog::keyPressEvent(event);
}

// The cancel button is connected to QDialog::reject, but the call is virtual and lands here. When
// the user wants to stay, the base is not called and the form remains open.
void TFmVoucher::reject()
{
    if (changes_.MayClose())
        QDialog::reject();
}

} // namespace zq
