/*
 * Runs the form that creates or edits a user account together with its rights. LoadFromElement has
 * to come first: it fills the boxes, shows the user's rights set in the grid and prepares a
 * working copy. ShowForNew or ShowForEdit then runs the dialog, and SaveToElement carries boxes
 * and rights back through the copy. The grid, the role templates and the checks all work on the
 * same items in rights_, so a mask changed by one is what the others read. InstallUserForms makes
 * the account elements use these forms.
 */
#include "FmAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

#include "FmPassword.h"
#include "accountbook/Account.h"
#include "accountbook/AccountElementOP.h"
#include "accountbook/AuthoritySet.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/WindowPlace.h"

namespace zq {

namespace {

// Item data role for a role line's plain caption, since the text shown for the middle lines starts
// with four blanks.
constexpr int kRoleTextRole = Qt::UserRole + 1;

// Every item of the rights set that is a rights item.
QList<Ref<IAuthorityElement>> rightsItems(const Ref<IInterface> &set)
{
    // A null set, or one that is no collection, gives an empty list, so callers can loop over the
    // result without a check.
    QList<Ref<IAuthorityElement>> items;
    Ref<ICollection> collection = query<ICollection>(set);
    Ref<IInterfaceList> list = collection ? collection->GetItems() : Ref<IInterfaceList>();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        if (Ref<IAuthorityElement> item = query<IAuthorityElement>(list->Get(i)))
            items.append(item);
    }
    return items;
}

// One bit for each action caption, counted from bit 0: three captions give 7, none gives 0. From
// 32 captions on the value is written out, because shifting a 32-bit number by 32 or more is
// undefined.
uint32_t fullMask(IAuthorityElement *item)
{
    const qsizetype n = item->GetActionCaptions().size();
    return n >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << n) - 1;
}

// Whether the rights grant managing users (changing rights, disabling and enabling).
bool grantsUserManagement(const QList<Ref<IAuthorityElement>> &items)
{
    // The users item's "修改权限(停启用)" action.
    constexpr int bit = 2;
    // A mask of 4 or 7 grants it, a mask of 3 does not. A set without the users item counts as not
    // granting it.
    for (const auto &item : items) {
        if (item->GetID() == GUID_AllAccount)
            return (item->GetMask() >> bit & 1u) != 0;
    }
    return false;
}

// What a role line of the combo grants each rights item: a mask, or nothing to leave the
// item as it is ("自定义权限": the user ticks the boxes himself).
struct TRolePreset
{
    const char16_t *caption;
    // A mask of 0 is not the same as nothing: 0 takes every action of the item away, nullopt keeps
    // its present mask.
    std::function<std::optional<uint32_t>(IAuthorityElement *item)> mask;
};

// The order here is the order of the combo's lines, and ApplyRoleTemplate uses the combo line as
// index into this list. The preset that changes nothing must stay last, because the constructor
// selects the last line when the form is built.
const QList<TRolePreset> &rolePresets()
{
    // A sales clerk quotes, issues parts, takes the money, writes the sales invoice, keeps the
    // customers and sees sale prices and the stock.
    static const QMap<Guid, uint32_t> sales = {
        {GUID_OutPriceAuthority, ~0u},   {GUID_QuotationManager, ~0u},  {GUID_OutStoreRoomManager, ~0u},
        {GUID_ReceiveMoneyManager, ~0u}, {GUID_OutInVoiceManager, ~0u}, {GUID_ModuleCustomer, ~0u},
        {GUID_WareStoreManager, 0x1}, // 查阅 only: no stock adjustments
    };
    static const QList<TRolePreset> presets = {
        {u"超级管理员", [](IAuthorityElement *item) -> std::optional<uint32_t> { return fullMask(item); }},
        // Logistics is the catalogue's own group of that name: receipts, issues, transfers, assembly.
        {u"物流管理",
         [](IAuthorityElement *item) -> std::optional<uint32_t> {
             // The group is matched by its caption, so the text here must equal the catalogue's;
             // with a different caption every item would get 0.
             return item->GetGroupCaption() == QStringLiteral("物流管理") ? fullMask(item) : 0u;
         }},
        {u"销售管理",
         [](IAuthorityElement *item) -> std::optional<uint32_t> {
             // An item missing from the table gets 0. The second mask cuts ~0 down to the actions
             // the item really has: with three actions ~0 becomes 7, while 0x1 stays 1.
             return sales.value(item->GetID(), 0u) & fullMask(item);
         }},
        {u"自定义权限", [](IAuthorityElement *) -> std::optional<uint32_t> { return std::nullopt; }},
    };
    return presets;
}

} // namespace

std::function<int(TFmAccount &form)> TFmAccount::Runner;

TFmAccount::TFmAccount()
{
    setWindowTitle(QStringLiteral("账户"));
    setModal(true);
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), f.family()});
    f.setPixelSize(12);
    setFont(f);
    resize(662, 453);
    KeepWindowPlace(this, QStringLiteral("FmAccount"));

    // The user's boxes at the left, the name and the rights template at the right; the rights
    // grid takes the rest of the form.
    auto *head = new QGridLayout;
    head->setContentsMargins(8, 8, 8, 0);
    head->setHorizontalSpacing(4);
    head->setVerticalSpacing(8);
    head->setColumnStretch(1, 2);
    head->setColumnMinimumWidth(1, 200);
    head->setColumnMinimumWidth(2, 24);
    head->setColumnStretch(4, 2);
    head->setColumnMinimumWidth(4, 216);
    auto label = [this, head](const QString &text, int row, int column, int span = 1) {
        auto *l = new QLabel(text, this);
        head->addWidget(l, row, column, 1, span);
        return l;
    };
    auto edit = [this, head](int row, int column, bool masked) {
        auto *e = new QLineEdit(this);
        head->addWidget(e, row, column);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    lUserName_ = label(QStringLiteral("用户名"), 0, 0);
    eUserName_ = edit(0, 1, false);
    lPassWord_ = label(QStringLiteral("密码"), 1, 0);
    ePassWord_ = edit(1, 1, true);
    lPassWordConfim_ = label(QStringLiteral("确认密码"), 2, 0);
    ePassWordConfim_ = edit(2, 1, true);
    label(QStringLiteral("使用者姓名"), 0, 3);
    eNickName_ = edit(0, 4, false);
    label(QStringLiteral("想授予该用户何种管理权限"), 1, 3, 2);

    combo_ = new QComboBox(this);
    head->addWidget(combo_, 2, 3, 1, 2);
    combo_->setMaxVisibleItems(8);
    const QIcon admin = style()->standardIcon(QStyle::SP_ComputerIcon);
    const QIcon custom = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    auto addRole = [this](const QIcon &icon, const QString &text, bool indented) {
        combo_->addItem(icon, indented ? QStringLiteral("    ") + text : text);
        combo_->setItemData(combo_->count() - 1, text, kRoleTextRole);
    };
    const QList<TRolePreset> &presets = rolePresets();
    for (int i = 0; i < presets.size(); ++i) {
        const bool first = i == 0;
        const bool last = i == presets.size() - 1;
        addRole(first  ? admin
                : last ? custom
                       : QIcon(),
                QString::fromUtf16(presets[i].caption), !first && !last);
    }
    // The last line is chosen without being applied: a form opens with the user's own rights.
    combo_->setCurrentIndex(combo_->count() - 1);
    // Qt sends activated only when the user picks a line, not for setCurrentIndex, so code that
    // sets the line leaves the rights alone.
    connect(combo_, &QComboBox::activated, this, [this](int line) { ApplyRoleTemplate(line); });

    grid_ = new TAdvDrawGrid(this);
    QFont gridFont = f;
    gridFont.setPixelSize(13);
    grid_->setFont(gridFont);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->viewport()->setCursor(Qt::PointingHandCursor);
    grid_->setMouseTracking(true);
    // ApplyRoleTemplate refreshes an open editor only if it is a TAdvInplaceEdit, so the grid has
    // to create that type.
    grid_->OnCreateEditorEvent = [](TAdvDrawGrid *grid, QWidget *parent) -> QLineEdit * {
        auto *e = new TAdvInplaceEdit(grid, parent);
        e->setFont(grid->font());
        return e;
    };

    cbContinue_ = new QCheckBox(QStringLiteral("保存后,继续新增账户"), this);
    // The tick is not account data, so it must not count as a change when the form is closed.
    changes_.Ignore(cbContinue_);
    btOk_ = new QPushButton(QStringLiteral("确定"), this);
    btCancel_ = new QPushButton(QStringLiteral("取消"), this);
    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(8, 0, 8, 8);
    foot->addWidget(cbContinue_);
    foot->addStretch(1);
    for (QPushButton *b : {btOk_, btCancel_}) {
        b->setMinimumSize(80, 28);
        foot->addWidget(b);
    }
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    form->addLayout(head);
    auto *lines = new QHBoxLayout;
    lines->setContentsMargins(8, 0, 8, 0);
    lines->addWidget(grid_);
    form->addLayout(lines, 1);
    form->addLayout(foot);
    // Push buttons in a QDialog are auto-default; without this, Enter in a text box would click
    // one of them and could close the form.
    btOk_->setAutoDefault(false);
    btCancel_->setAutoDefault(false);
    connect(btOk_, &QPushButton::clicked, this, [this] { okClicked(); });
    // reject is virtual, so this reaches the override below and its check for changes.
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

TFmAccount::~TFmAccount() = default;

HResult TFmAccount::SetAccountBook(ISqlAccountBookElement *book)
{
    book_ = WeakRef<ISqlAccountBookElement>(book);
    return S_OK;
}

// This form and TFmMD5Account split the users between them by how the password is kept. Loading or
// saving a user of the other kind ends in E_FAIL through accepted().
bool TFmAccount::Accepts(TAccountElement *element) const
{
    return !element->KeepsMd5Password();
}

bool TFmMD5Account::Accepts(TAccountElement *element) const
{
    return element->KeepsMd5Password();
}

TAccountElement *TFmAccount::accepted(IInterface *element) const
{
    // Only user elements answer the marker interface.
    Ref<ISqlAccountElement> marker = query<ISqlAccountElement>(element);
    if (!marker)
        return nullptr;
    // The cast holds only while TAccountElement is the one class that answers the marker. The
    // pointer is borrowed: the reference in marker ends with this method, so the caller has to
    // keep the element alive.
    auto *user = static_cast<TAccountElement *>(marker.get());
    return Accepts(user) ? user : nullptr;
}

void TFmAccount::applyColumnWidths()
{
    // Grid column 0 is the row-number column; the row set's columns follow. The given widths are
    // the least; a column widens until its header and every cell (box and action name) show whole.
    const QList<int> widths = ColumnWidths();
    Ref<IRowSet> set = query<IRowSet>(rights_);
    const QFontMetrics cells(grid_->font());
    const QFontMetrics header(grid_->horizontalHeader()->font());
    // Side of a check box, taken from the row height: 14 with the 20 pixel rows set in the
    // constructor.
    const int box = grid_->verticalHeader()->defaultSectionSize() - 6;
    int total = 0;
    // Entry 0 belongs to the row numbers and is used only in the sum for the whole grid; entry 1
    // sets grid column 0.
    for (int i = 1; i < widths.size(); ++i) {
        const int column = i - 1;
        int width = widths[i];
        if (set && column < set->GetColCount()) {
            width = std::max(width, header.horizontalAdvance(set->GetColCaption(column)) + 12);
            Ref<IInterfaceList> items = set->GetItems();
            for (int r = 0; items && r < items->GetCount(); ++r) {
                Ref<IRow> row;
                if (set->GetRow(r, row) != S_OK || !row)
                    continue;
                const int flags = row->GetColFlags(column);
                int need = 0;
                // With a box of 14 and an action name 50 pixels wide, the cell needs 3 + 14 + 4 +
                // 50 + 6 = 77 pixels. A bare box needs 20, and plain text its own width plus 10.
                if ((flags & cfCheckBox) && (flags & cfCheckText))
                    need = 3 + box + 4 + cells.horizontalAdvance(row->GetColCaption(column)) + 6;
                else if (flags & cfCheckBox)
                    need = box + 6;
                else
                    need = cells.horizontalAdvance(FormatCellText(flags, row->GetColValue(column))) + 10;
                width = std::max(width, need);
            }
        }
        grid_->setColumnWidth(column, width);
        total += width;
    }
    // The form widens with the grid rather than hiding columns behind a scroll bar.
    const int gridWidth = total + std::max(widths.value(0), grid_->RowNumberColumnWidth()) +
                          grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth();
    grid_->setMinimumWidth(gridWidth);
    // Makes the layout take in the grid's new minimum now; otherwise minimumWidth() could still
    // give the old value and the form would not widen.
    layout()->activate();
    if (width() < minimumWidth())
        resize(minimumWidth(), height());
}

HResult TFmAccount::LoadFromElement(IInterface *element)
{
    TAccountElement *user = accepted(element);
    if (!user)
        return E_FAIL;
    // Has to come before the boxes are filled, so that a user with a null ID starts from cleared
    // fields.
    if (user->IsNullID())
        user->ClearFields();
    eUserName_->setText(user->UserName);
    eNickName_->setText(user->NikeName);
    // A stored password is never shown: the boxes are for a new one only.
    ePassWord_->clear();
    ePassWordConfim_->clear();

    rights_ = user->GetAuthoritySet();
    const QList<Ref<IAuthorityElement>> items = rightsItems(rights_);
    // The built-in administrator holds every right whatever is stored: show what he has.
    if (user->IsAdministrator()) {
        // This sets the masks in the items themselves, so the grid, the checks and a later
        // SaveToElement all work with the full rights.
        for (const auto &item : items)
            item->SetMask(fullMask(item.get()));
    }
    // Remembers the state before the user changes anything. rightsChangeAllowed compares it with
    // the masks at the time of OK, so it must be set here and not later.
    heldUserRight_ = user->IsAdministrator() || grantsUserManagement(items);
    grid_->SetRowSet(query<IRowSet>(rights_));
    applyColumnWidths();

    if (!work_)
        work_ = user->NewAdv();
    // AssignFields copies from the object it is called on into its argument: here from the user to
    // the working copy, in SaveToElement the other way. The copy is created once and refilled by
    // each later load.
    user->AssignFields(work_.get());
    return S_OK;
}

HResult TFmAccount::SaveToElement(IInterface *element)
{
    TAccountElement *user = accepted(element);
    if (!user || !work_)
        return E_FAIL;
    // Ticked boxes change rights_ and not the working copy, so the rights are turned into text and
    // stored in the copy first.
    if (Ref<IAuthorityXmlText> text = query<IAuthorityXmlText>(rights_))
        work_->AuthorityXML = text->SaveToXmlText();
    work_->UserName = eUserName_->text();
    // The typed text: saving a new user stores its salted hash, never the text.
    work_->Password = ePassWord_->text();
    work_->NikeName = eNickName_->text();
    // Comes last, because only what is already in work_ reaches the user.
    work_->AssignFields(user);
    return S_OK;
}

int TFmAccount::showModal()
{
    // Called after the controls have been filled and set up, so that only what the user does from
    // here on counts as a change.
    changes_.Mark();
    const int result = Runner ? Runner(*this) : exec();
    if (result != QDialog::Accepted)
        return erCancelled;
    // The dialog is closed by now, so isVisible() would be false for any box. isHidden() is true
    // only for one hidden explicitly, as ShowForEdit does, and a hidden box can never ask for
    // another new account.
    return !cbContinue_->isHidden() && cbContinue_->isChecked() ? erSavedAndNew : erSaved;
}

int TFmAccount::ShowForEdit()
{
    editMode_ = true;
    // Editing leaves the name and password as they are; the display name and the rights stay open
    // to change.
    for (QWidget *w : std::initializer_list<QWidget *>{eUserName_, lUserName_, ePassWord_, ePassWordConfim_,
                                                       lPassWord_, lPassWordConfim_})
        w->setEnabled(false);
    cbContinue_->setChecked(false);
    cbContinue_->hide();
    btOk_->setText(QStringLiteral("修改"));
    return showModal();
}

void TFmAccount::reject()
{
    // The cancel button, Esc and the window's close button all end up here, and the form stays
    // open if MayClose says no. OK goes through accept and is not asked.
    if (changes_.MayClose())
        QDialog::reject();
}

int TFmAccount::ShowForNew()
{
    editMode_ = false;
    // Sets back what ShowForEdit changed, so the result does not depend on how the form was shown
    // before.
    for (QWidget *w : std::initializer_list<QWidget *>{eUserName_, lUserName_, ePassWord_, ePassWordConfim_,
                                                       lPassWord_, lPassWordConfim_})
        w->setEnabled(true);
    cbContinue_->show();
    btOk_->setText(QStringLiteral("确定"));
    return showModal();
}

void TFmAccount::ApplyRoleTemplate(int line)
{
    if (line < 0 || line >= combo_->count())
        return;
    // The constructor adds one combo line for each preset, so a line within the combo's range is
    // also a valid index here.
    const TRolePreset &preset = rolePresets().at(line);
    for (const auto &item : rightsItems(rights_)) {
        // The test asks whether there is a mask, not whether it is nonzero, so a role can also
        // clear an item. Choosing a role replaces earlier ticks, except with the preset that
        // returns nothing.
        if (const std::optional<uint32_t> mask = preset.mask(item.get()))
            item->SetMask(*mask);
    }
    // The masks were changed directly in the items, so the grid has to be told to repaint. An
    // editor open in a cell is a widget of its own and is refreshed separately.
    grid_->viewport()->update();
    if (QLineEdit *editor = grid_->InplaceEditor()) {
        if (auto *inplace = dynamic_cast<TAdvInplaceEdit *>(editor))
            inplace->UpdateContents();
    }
}

void TFmAccount::warn(const QString &text, QWidget *focus)
{
    AccountBookHost().MessageBox(text, windowTitle(), MB_ICONWARNING);
    // While a user is being edited the name box is disabled, so the focus stays where it is.
    if (focus && focus->isEnabled())
        focus->setFocus();
}

// Stops at the first failure, so the user sees one message at a time. ValidateEdit runs these
// checks too, before its own.
bool TFmAccount::ValidateNew()
{
    const QString name = eUserName_->text();
    if (name.isEmpty()) {
        warn(
            Format(QStringLiteral("%s 不能为空。\r\n\r\n提示:在本系统中,该项为必填项"), {lUserName_->text()}),
            eUserName_);
        return false;
    }
    if (work_ && work_->IsUserNameTaken(name)) {
        warn(Format(QStringLiteral("%0:s 不能重复。\r\n\r\n提示:系统发现该用户帐号(%1:s)已存在"),
                    {lUserName_->text(), name}),
             eUserName_);
        return false;
    }
    // Skipped when editing, where both password boxes are cleared and disabled.
    if (!editMode_ && ePassWord_->text() != ePassWordConfim_->text()) {
        warn(QStringLiteral("密码不一致,请重新输入"), ePassWord_);
        return false;
    }
    return true;
}

bool TFmAccount::ValidateEdit()
{
    return ValidateNew() && rightsChangeAllowed();
}

// Keeps an edit from taking away rights that must remain: any right of the built-in administrator,
// and the managing of users from the logged-in user or from the last account able to do it.
// Without a working copy there is nothing to compare and the answer is true.
bool TFmAccount::rightsChangeAllowed()
{
    if (!work_)
        return true;
    const QList<Ref<IAuthorityElement>> items = rightsItems(rights_);
    if (work_->IsAdministrator()) {
        for (const auto &item : items) {
            // Only the full mask passes: for an item with three actions 7 is accepted and 5 is
            // refused. Loading set all masks to full, so a difference comes from this form, by a
            // tick or by a role.
            if (item->GetMask() != fullMask(item.get())) {
                warn(Format(QStringLiteral("用户帐户 %s 是系统内置的管理员,始终拥有全部权限,不能取消其权限"),
                            {work_->UserName}),
                     grid_);
                return false;
            }
        }
        return true;
    }
    // Only the loss of the right matters. If the users item goes from 7 to 4 the check ends here;
    // if it goes from 7 to 3, or the right was held and the item is cleared, the tests below
    // decide.
    if (!heldUserRight_ || grantsUserManagement(items))
        return true;
    Ref<ISqlAccountBookElement> book = work_->GetAccountBook();
    Ref<IAccountElement> login = book ? book->GetLoginUser() : Ref<IAccountElement>();
    // The IDs are compared because work_ is the form's own copy and never the same object as the
    // logged-in user.
    if (login && login->GetID() == work_->GetID()) {
        warn(Format(QStringLiteral("用户帐户 %s 是当前登录的帐户,不能取消其管理用户的权限"),
                    {work_->UserName}),
             grid_);
        return false;
    }
    // The search for another manager is made only for an account whose Status is 0; with any other
    // value the right may be taken away without it.
    if (work_->Status == 0 && !work_->OthersCanManageUsers()) {
        warn(Format(QStringLiteral("用户帐户 %s 是最后一个可以管理用户的帐户,不能取消其管理用户的权限"),
                    {work_->UserName}),
             grid_);
        return false;
    }
    return true;
}

void TFmAccount::okClicked()
{
    // An edit still open in the grid belongs to the rights being saved.
    if (grid_->IsEditorShown())
        grid_->HideEditor();
    // Nothing is written to the user at this point: accept only ends the dialog, and SaveToElement
    // does the copying. If a check fails the form stays open with everything typed so far.
    if (editMode_ ? ValidateEdit() : ValidateNew())
        accept();
}

// Passing false puts empty functions in place of both hooks, so they no longer lead into this
// code.
void InstallUserForms(bool install)
{
    if (!install) {
        TAccountElement::SetEditorFactory({});
        TSQLAccountElementOP::SetResetPasswordPrompt({});
        return;
    }
    // Chooses the form by the same test that Accepts makes, so the new form takes the user it was
    // created for. The form is held by a Ref from the start and handed to the caller that way.
    TAccountElement::SetEditorFactory([](TAccountElement *user) -> Ref<IEditDialog> {
        Ref<TFmAccount> form(user->KeepsMd5Password() ? new TFmMD5Account : new TFmAccount);
        form->SetAccountBook(user->GetAccountBook().get());
        return form;
    });
    TSQLAccountElementOP::SetResetPasswordPrompt(
        [](QString &password) { return AskResetPassword(password); });
}

} // namespace zq
