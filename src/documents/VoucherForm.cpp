/*
 * Builds and runs the entry dialog that voucher forms share, with widgets at fixed pixel positions
 * and kind-specific wording taken from a TVoucherFormText. ShowForNew and ShowForEdit both go
 * through run, which shows the form and turns its dialog result into an er code. OK and the two
 * save-menu entries set the draft and confirmation flags, then accept only if Validate agrees.
 * Boxes registered through AddChoice hold picked elements; one event filter turns Enter or a
 * double click in them into ChooseInto. SetAccountBook has to come before such a pick, as
 * ChooseInto resolves its folder through the book.
 */
#include "VoucherForm.h"

#include <QAbstractItemView>
#include <QRegularExpression>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/WidgetHelpers.h"
#include "framework/components/ElementEdit.h"
#include "framework/opclass/OpHelpers.h"

namespace zq {

namespace {

// Kept inside a function so it is constructed on first use, whatever the order of static
// initialisation. It starts empty, and run then falls back to the modal loop.
TFmVoucher::Runner &runner()
{
    static TFmVoucher::Runner r;
    return r;
}

// Takes no focus, so clicking it leaves the cursor in the field being edited, and is not
// auto-default, so Enter in the dialog cannot press it.
QPushButton *flatButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Process-wide: it applies to forms run from now on, not to a single instance. Passing an empty
// runner brings back the modal loop.
void TFmVoucher::SetRunner(Runner r)
{
    runner() = std::move(r);
}

TFmVoucher::TFmVoucher(const TVoucherFormText &text, QWidget *parent) : QDialog(parent), text_(text)
{
    setWindowTitle(text.Caption);
    resize(660, 453);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    Title = new QLabel(text.Caption, this);
    QFont tf = f;
    tf.setPixelSize(21);
    tf.setBold(true);
    tf.setUnderline(true);
    Title->setFont(tf);
    Title->setAlignment(Qt::AlignCenter);
    Title->setGeometry(180, 4, 300, 32);
    EIsDraft = new QCheckBox(QStringLiteral("草稿?"), this);
    EIsDraft->setGeometry(580, 10, 72, 22);

    LSn = flatButton(QStringLiteral("单据编号>>"), this);
    LSn->setToolTip(QStringLiteral("单击自动生成编号"));
    LSn->setGeometry(4, 44, 84, 22);
    ESN = new QLineEdit(this);
    ESN->setMaxLength(50);
    ESN->setGeometry(90, 44, 150, 22);
    LDate = new QLabel(text.DateLabel, this);
    LDate->setGeometry(254, 44, 56, 22);
    EVrDate = new QDateEdit(this);
    EVrDate->setCalendarPopup(true);
    EVrDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EVrDate->setGeometry(312, 44, 110, 22);
    LEmployee = new QLabel(QStringLiteral("经办人"), this);
    LEmployee->setGeometry(436, 44, 44, 22);
    EEmployee = new QComboBox(this);
    EEmployee->setEditable(true);
    EEmployee->lineEdit()->setMaxLength(50);
    EEmployee->setGeometry(482, 44, 170, 22);

    BSelectPartner = flatButton(text.PartnerButton, this);
    BSelectPartner->setToolTip(QStringLiteral("单击选择..."));
    BSelectPartner->setGeometry(4, 72, 84, 22);
    EPartner = new TElementEdit(this);
    EPartner->setGeometry(90, 72, 332, 22);
    // Registered even when the kind has a null partner folder. The box is then merely hidden, and
    // Validate skips the partner check on the same condition.
    AddChoice(EPartner, text.PartnerFolder);
    // A kind without a counterpart (the transfer) shows neither the button nor the box.
    BSelectPartner->setVisible(!text.PartnerFolder.isNull());
    EPartner->setVisible(!text.PartnerFolder.isNull());

    EComments = new QPlainTextEdit(this);
    CbContinue = new QCheckBox(text.ContinueText, this);
    BOption = new QToolButton(this);
    BOption->setText(QStringLiteral(">>"));
    BOption->setVisible(false);
    BtOK = new QPushButton(QStringLiteral("确定"), this);
    SbSave = new QToolButton(this);
    SbSave->setArrowType(Qt::DownArrow);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    // QDialog makes its push buttons auto-default, which would let Enter in a field press one of
    // them.
    for (QPushButton *b : {BtOK, BtCancel})
        b->setAutoDefault(false);
    SaveMenu = new QMenu(this);
    QAction *draft = SaveMenu->addAction(QStringLiteral("存为草稿(&D)"));
    QAction *post = SaveMenu->addAction(QStringLiteral("单据过帐(&P)"));
    // Must follow the creation of the memo, check box and buttons, since placeFoot dereferences
    // them. With 360 and 46 the button row starts at 360 + 46 + 10 = 416 and ends at 444, inside
    // the form's 453.
    placeFoot(360, 46);

    connect(LSn, &QPushButton::clicked, this, [this] { SetNumber(); });
    connect(BSelectPartner, &QPushButton::clicked, this, [this] { ChoosePartner(QString()); });
    connect(BtOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The menu opens under the OK button's left edge rather than under the arrow, so it reads as
    // belonging to OK.
    connect(SbSave, &QToolButton::clicked, this,
            [this] { SaveMenu->popup(BtOK->mapToGlobal(QPoint(0, BtOK->height()))); });
    connect(draft, &QAction::triggered, this, [this] { OkAsDraft(); });
    connect(post, &QAction::triggered, this, [this] { OkAsPost(); });
    connect(CbContinue, &QCheckBox::toggled, BOption, &QWidget::setVisible);
    connect(BOption, &QToolButton::clicked, this, [this] {
        Ref<IContextMenuAble> hold = HoldMenu();
        if (!hold)
            return;
        // Built afresh for each click and deleted when it closes.
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        TMenuItemDynArray items;
        hold->GetMenuItems(items, GUID_NULL, {});
        // QMenu::addAction does not take ownership of an existing action, so the menu is made its
        // parent; the actions are then deleted along with the menu.
        for (QAction *a : items) {
            a->setParent(menu);
            menu->addAction(a);
        }
        menu->popup(BOption->mapToGlobal(QPoint(0, BOption->height())));
    });
    ESN->setFocus();
}

TFmVoucher::~TFmVoucher() = default;

// Positions everything below the content area from the memo's top and height, so a different memo
// size moves the whole button row with it.
void TFmVoucher::placeFoot(int memoTop, int memoHeight)
{
    EComments->setGeometry(8, memoTop, 644, memoHeight);
    const int y = memoTop + memoHeight + 10;
    CbContinue->setGeometry(10, y + 3, 200, 22);
    BOption->setGeometry(212, y + 3, 28, 22);
    BtOK->setGeometry(470, y, 80, 28);
    SbSave->setGeometry(550, y, 18, 28);
    BtCancel->setGeometry(574, y, 78, 28);
}

// The casts matter because the two interfaces sit at different addresses within the object.
// IInterface is answered with the IEditDialog pointer, which gives callers one stable identity.
// Success adds a reference that the caller must release; any other IID yields null and
// E_NOINTERFACE.
HResult TFmVoucher::queryInterface(const Guid &iid, void **out)
{
    if (iid == IEditDialog::IID || iid == IInterface::IID) {
        *out = static_cast<IEditDialog *>(this);
        addRef();
        return S_OK;
    }
    if (iid == IAccountBookSyntax::IID) {
        *out = static_cast<IAccountBookSyntax *>(this);
        addRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// The count is copied first because refs_ no longer exists once the object deletes itself.
uint32_t TFmVoucher::release()
{
    const uint32_t r = --refs_;
    if (r == 0)
        delete this;
    return r;
}

// Holds the book weakly, so an open form does not keep it alive. The employee list is rebuilt from
// the company's text, one name per line: "A\r\n\r\nB" gives A and B, as runs of line breaks count
// as one separator. Without company information the list stays empty and the call still returns
// S_OK.
HResult TFmVoucher::SetAccountBook(IAdoAccountBookElement *book)
{
    book_ = WeakRef<IAdoAccountBookElement>(book);
    EEmployee->clear();
    if (auto zq = query<IZqAccountBookElement>(book))
        if (Ref<IMyCompanyElement> company = zq->GetMyCompanyInfo())
            for (const QString &name : company->GetEmployees().split(
                     QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
                EEmployee->addItem(name);
    return S_OK;
}

int TFmVoucher::ShowForNew()
{
    CbContinue->setVisible(true);
    // The toggled signal fires only on a change, so the button is matched to the check box's
    // present state here.
    BOption->setVisible(CbContinue->isChecked());
    return run(true);
}

int TFmVoucher::ShowForEdit()
{
    CbContinue->setVisible(false);
    BOption->setVisible(false);
    return run(false);
}

// Returns erCancelled unless the form was accepted. A ticked continue box gives erSavedAndNew only
// for a new document; an edit returns erSaved even if the hidden box is still ticked.
int TFmVoucher::run(bool isNew)
{
    isNew_ = isNew;
    // Needed for the runner path: show, unlike exec, does not reset the result, so an earlier
    // acceptance would otherwise count again.
    setResult(QDialog::Rejected);
    ESN->setFocus();
    // An installed runner drives the form in place of the user. Pending events are processed
    // first, so the form is really shown when the runner gets it.
    if (const Runner &r = runner()) {
        show();
        QApplication::processEvents();
        r(*this);
        hide();
    } else {
        exec();
    }
    if (result() != QDialog::Accepted)
        return erCancelled;
    return isNew && CbContinue->isChecked() ? erSavedAndNew : erSaved;
}

// Leaves the draft box as the user set it, and has Validate ask for confirmation if that means
// posting.
void TFmVoucher::OkClicked()
{
    confirmPost_ = true;
    if (Validate())
        accept();
}

// The box is set before validating because Validate reads it to decide whether the posting
// questions apply.
void TFmVoucher::OkAsDraft()
{
    confirmPost_ = false;
    EIsDraft->setChecked(true);
    if (Validate())
        accept();
}

// Picking the post entry is itself explicit, so the confirmation is skipped; the short-line
// question still applies.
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

// Besides the filter, the box joins OwnEnter, the list keyPressEvent passes to FocusMoveOfKey.
// textEdited reports only typing by the user, so setting text from code does not mark the box as
// edited. The handler looks the entry up again each time because appending to choices_ can move
// its entries.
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

void TFmVoucher::SetChoiceKind(TElementEdit *edit, const Guid &kind)
{
    if (TChoice *c = choiceOf(edit))
        c->Kind = kind;
}

// Returns null for an object that was not registered. The pointer goes into choices_, so do not
// keep it across an AddChoice.
TFmVoucher::TChoice *TFmVoucher::choiceOf(QObject *edit)
{
    for (TChoice &c : choices_)
        if (c.Edit == edit)
            return &c;
    return nullptr;
}

// Lets the user pick an element, starting from the search text, in the given folder or, when that
// is null, the box's own. False means nothing was put in the box: it is unregistered, book or
// program is absent, the pick was cancelled, or the element lacks the required interface.
bool TFmVoucher::ChooseInto(TElementEdit *edit, const QString &search, const Guid &in)
{
    TChoice *choice = choiceOf(edit);
    Ref<IAdoAccountBookElement> book = GetAccountBook();
    if (!choice || !book || !GlobalProgram)
        return false;
    Ref<IInterface> folder = book->ResolvePath((in.isNull() ? choice->Folder : in).toString());
    Ref<IInterface> chosen = GlobalProgram->SelectElement(folder.get(), search);
    if (!chosen)
        return false;
    // Only a probe for the interface: the reference it gains is released at once, while chosen
    // keeps the element alive.
    if (!choice->Kind.isNull()) {
        void *p = nullptr;
        if (chosen->queryInterface(choice->Kind, &p) != S_OK || !p)
            return false;
        static_cast<IInterface *>(p)->release();
    }
    edit->SetElement(chosen);
    // Cleared so that the next Enter moves on instead of opening the selection again.
    // PartnerChosen runs last and so finds the new element already in the box.
    choice->Edited = false;
    if (edit == EPartner)
        PartnerChosen();
    return true;
}

// The texts are stored even when there is no program object to display them, so the reason for a
// refusal can still be read from the form.
void TFmVoucher::ShowBalloon(QWidget *control, const QString &title, const QString &text)
{
    BalloonTitle = title;
    BalloonText = text;
    if (control)
        control->setFocus();
    if (GlobalProgram)
        GlobalProgram->ShowControlBalloon(control, title, text);
}

// Stops at the first failure, with focus moved to the field for the checks made here. Field and
// content checks come before the questions, so the user is not asked to confirm a document that
// would then be refused.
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
        if (ShowMessageBox(text_.ConfirmText, text_.ConfirmCaption, MB_ICONWARNING | MB_OKCANCEL) != IDOK) {
            EIsDraft->setFocus();
            return false;
        }
    }
    // Asked whichever way the posting was chosen, and only once: the save finds it answered.
    shortAccepted_ = false;
    if (!EIsDraft->isChecked()) {
        const QList<TShortLine> shortLines = ShortLinesOfContent();
        if (!AcceptShortLines(windowTitle(), ESN->text().trimmed(), shortLines)) {
            EIsDraft->setFocus();
            return false;
        }
        // True only when there were short lines and the user accepted them; drafts leave it false,
        // and the reset above drops an answer from an earlier attempt.
        shortAccepted_ = !shortLines.isEmpty();
    }
    return true;
}

// A double click opens the selection with an empty search. Enter opens it with the typed text if
// the box was edited or holds no element, and keeps the focus there when nothing is chosen;
// otherwise it moves on. Handled events return true, so they reach neither the box nor the dialog.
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

void TFmVoucher::keyPressEvent(QKeyEvent *event)
{
    // The sign gives the direction, positive for the next field; zero means the key is not a focus
    // move and falls through.
    if (const int step = FocusMoveOfKey(this, event, OwnEnter)) {
        step > 0 ? focusNextChild() : focusPreviousChild();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter never closes the form: only 确定 does
    QDialog::keyPressEvent(event);
}

} // namespace zq
