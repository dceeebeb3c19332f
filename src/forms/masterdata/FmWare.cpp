/*
 * Edits one part and, in a second small dialog, the rule by which part numbers are made. Loading
 * prepares a new part, fills the boxes and assigns the element to a private copy; the checks and
 * the number proposal ask that copy, and saving writes the boxes into it before assigning it to
 * the element. Three things are remembered between loading and saving: the number the program
 * proposed, and whether the user may see each of the two reference prices. Loading must therefore
 * come before the form is run and saved.
 */
#include "FmWare.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "widgets/MenuActions.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/RowColumns.h"
#include "widgets/MoneyEdit.h"
#include "framework/opclass/HoldMenuOP.h"
#include "widgets/RequiredMark.h"

namespace zq {

namespace {

// The rule is read and written under this key in Edit; another value would no longer find the
// rules already stored.
const QString RuleName = QStringLiteral("TWareElement");

TWareElement *wareOf(IInterface *element)
{
    // Holds a reference while the element is queried. The pointer returned is borrowed, so the
    // caller's element must stay alive as long as it is used.
    Ref<IInterface> keep(element);
    return dynamic_cast<TWareElement *>(query<IWareElement>(keep).get());
}

// The boxes of the part's text columns, by the column each shows.
QList<std::pair<TColumnRef<QString>, QLineEdit *>> textBoxes(const TFmWare &form)
{
    // Loading and saving both walk this list, so a text column added here is filled and written
    // back alike. The unit, the measuring style, the prices and the remarks have controls of other
    // kinds and are handled apart.
    const TWareColumns &c = WareColumns();
    return {{c.SerialCode, form.ESerialCode},
            {c.FactorySN, form.EFactorySN},
            {c.WareName, form.EWareName},
            {c.OtherDeploy, form.EOtherDeploy},
            {c.Manufacturer_Name, form.EManufacturer_Name},
            {c.ApplyFor, form.EApplyFor},
            {c.ImgURL, form.EImgURL}};
}

} // namespace

TFmWare::TFmWare(QWidget *parent)
    : TFmRecord(QStringLiteral("配件"), QStringLiteral("保存后,继续新增配件"), parent),
      copy_(make<TWareElement>())
{
    setObjectName(QStringLiteral("FmWare"));
    holdMask();
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    Body->addLayout(grid);
    // Qt's default tab order follows the order in which controls are made, and Enter and Down walk
    // the same chain, so making a box earlier or later moves it there too. The limit is the number
    // of characters the box accepts.
    auto edit = [this](const char *name, int limit) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(limit);
        return e;
    };

    LSerialCode = FlatButton(QStringLiteral("配件编号>>"));
    LSerialCode->setObjectName(QStringLiteral("LSerialCode"));
    LSerialCode->setToolTip(QStringLiteral("单击自动生成编号"));
    ESerialCode = edit("ESerialCode", WareTextLimit);
    auto *factory = FlatButton(QStringLiteral("原厂编码>>"));
    factory->setToolTip(QStringLiteral("单击复制配件编号"));
    EFactorySN = edit("EFactorySN", 50);
    grid->addWidget(LSerialCode, 0, 0);
    grid->addWidget(ESerialCode, 0, 1);
    grid->addWidget(factory, 0, 2);
    grid->addWidget(EFactorySN, 0, 3);

    LWareName = new QLabel(QStringLiteral("配件名称"), this);
    LWareName->setObjectName(QStringLiteral("LWareName"));
    EWareName = edit("EWareName", WareTextLimit);
    EOtherDeploy = edit("EOtherDeploy", WareTextLimit);
    grid->addWidget(WithRequiredMark(LWareName), 1, 0);
    grid->addWidget(EWareName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("规格型号"), this), 1, 2);
    grid->addWidget(EOtherDeploy, 1, 3);

    auto *origin = FlatButton(QStringLiteral("产地..."));
    origin->setToolTip(QStringLiteral("单击从供货商中选择"));
    EManufacturer_Name = edit("EManufacturer_Name", WareTextLimit);
    EApplyFor = edit("EApplyFor", 50);
    grid->addWidget(origin, 2, 0);
    grid->addWidget(EManufacturer_Name, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("配置车型"), this), 2, 2);
    grid->addWidget(EApplyFor, 2, 3);

    EUnitName = new QComboBox(this);
    EUnitName->setObjectName(QStringLiteral("EUnitName"));
    // The listed units are suggestions: the box is editable, and saving takes whatever text stands
    // in it.
    EUnitName->setEditable(true);
    EUnitName->lineEdit()->setMaxLength(WareUnitLimit);
    EUnitName->addItems(QString::fromUtf8("件 包 车付 付 米 台 套").split(QLatin1Char(' ')));
    EUnitName->setCurrentIndex(0);
    grid->addWidget(new QLabel(QStringLiteral("单位"), this), 3, 0);
    grid->addWidget(EUnitName, 3, 1);
    auto *measure = new QGroupBox(QStringLiteral("记量方式"), this);
    measure->setObjectName(QStringLiteral("EUnitisDecimal"));
    auto *measureLayout = new QVBoxLayout(measure);
    // Index 1 is the choice of decimal quantities; loading and saving rely on this order. The two
    // buttons exclude each other because they share the group box as parent.
    EUnitisDecimal[0] = new QRadioButton(QStringLiteral("计量精确度为整数(如1个、5个等)"), measure);
    EUnitisDecimal[1] = new QRadioButton(QStringLiteral("计量精确度为小数(如1.5公斤、1.3升等)"), measure);
    for (QRadioButton *r : EUnitisDecimal)
        measureLayout->addWidget(r);
    EUnitisDecimal[0]->setChecked(true);
    grid->addWidget(measure, 3, 2, 2, 2);

    EInPrice = new TMoneyEdit(this);
    EInPrice->setObjectName(QStringLiteral("EInPrice"));
    EInPrice->SetShowMoneyUnit(true);
    EOutPrice = new TMoneyEdit(this);
    EOutPrice->setObjectName(QStringLiteral("EOutPrice"));
    EOutPrice->SetShowMoneyUnit(true);
    auto *prices = new QHBoxLayout;
    prices->addWidget(EInPrice, 1);
    prices->addWidget(new QLabel(QStringLiteral("参考销售价"), this));
    prices->addWidget(EOutPrice, 1);
    grid->addWidget(new QLabel(QStringLiteral("参考购入价"), this), 4, 0);
    grid->addLayout(prices, 4, 1);

    auto *picture = FlatButton(QStringLiteral("图释路径..."));
    EImgURL = edit("EImgURL", 255);
    grid->addWidget(picture, 5, 0);
    grid->addWidget(EImgURL, 5, 1, 1, 3);

    connect(LSerialCode, &QPushButton::clicked, this, [this] { SetNumber(); });
    connect(factory, &QPushButton::clicked, this, [this] { CopyNumberToFactorySN(); });
    connect(origin, &QPushButton::clicked, this, [this] { ChooseManufacturer(); });
    connect(picture, &QPushButton::clicked, this, [this] { ChoosePicture(EImgURL); });
    EWareName->setFocus();
    // Must stay last: WatchKeys covers the controls that exist when it is called, and one made
    // later would not react to Enter and the arrows.
    WatchKeys();
}

// Reads the flags afresh at each call, so a choice made in the keep menu is taken up by the next
// new part. Without a menu of the expected class, no flag is set.
int TFmWare::holdMask()
{
    auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get());
    if (!hold)
        return 0;
    hold->LoadFlags();
    return int(hold->HoldFlags);
}

void TFmWare::ModeChanged(bool isNew)
{
    BtOK->setText(isNew ? QStringLiteral("确定") : QStringLiteral("修改"));
}

HResult TFmWare::LoadFromElement(IInterface *element)
{
    TWareElement *w = wareOf(element);
    if (!w)
        return E_FAIL;
    // Cleared first, so that a number proposed for the part before is not taken for a proposal for
    // this one.
    autoNumber_.clear();
    if (w->IsNullID()) {
        const int mask = holdMask();
        // The reset comes before the boxes are filled, since they show what it leaves. With mask 3
        // the lowest bit is set and the number now in the element is remembered as the program's;
        // with mask 2 it is not.
        w->ResetForNew(mask);
        if (mask & 1)
            autoNumber_ = w->GetSerialCode();
    }
    for (const auto &[column, box] : textBoxes(*this))
        box->setText(w->Value(column));
    EUnitName->setCurrentText(w->GetUnitName());
    EUnitisDecimal[w->Value(WareColumns().UnitisDecimal) ? 1 : 0]->setChecked(true);
    // A reference price the user may not see is neither shown nor changed by him.
    Ref<ISqlAccountBookElement> book = w->GetAccountBook();
    seesIn_ = SeesFigure(book.get(), TPriceFigure::ReferencePurchase);
    seesOut_ = SeesFigure(book.get(), TPriceFigure::ReferenceSale);
    // A hidden price shows a default Currency in a disabled box. SaveToElement goes by the same
    // two flags and leaves that value out, so both places must change together.
    EInPrice->SetValue(seesIn_ ? w->GetInStandPrice() : Currency());
    EOutPrice->SetValue(seesOut_ ? w->GetOutStandPrice() : Currency());
    EInPrice->setEnabled(seesIn_);
    EOutPrice->setEnabled(seesOut_);
    EComments->setPlainText(w->Comments);
    // The copy is taken after the reset, so it carries the same ID and values as the element,
    // including the price the boxes hide.
    w->AssignTo(copy_.get());
    return S_OK;
}

HResult TFmWare::SaveToElement(IInterface *element)
{
    TWareElement *w = wareOf(element);
    if (!w)
        return E_FAIL;
    for (const auto &[column, box] : textBoxes(*this))
        copy_->SetValue(column, box->text());
    const TWareColumns &columns = WareColumns();
    copy_->SetValue(columns.UnitName, EUnitName->currentText());
    copy_->SetValue(columns.UnitisDecimal, EUnitisDecimal[1]->isChecked());
    // With the price hidden, the box holds a placeholder; writing it would replace the real price.
    // The copy keeps the column as it was assigned at loading.
    if (seesIn_)
        copy_->SetValue(columns.InPrice, EInPrice->Value());
    if (seesOut_)
        copy_->SetValue(columns.OutPrice, EOutPrice->Value());
    copy_->Comments = EComments->toPlainText();
    copy_->AssignTo(w);
    // A proposed number still in the box is the program's: a clash at saving takes the next one.
    w->SetAutoNumbered(!autoNumber_.isEmpty() && w->GetSerialCode() == autoNumber_);
    return S_OK;
}

void TFmWare::SetNumber()
{
    QString number;
    // When no number can be made, the box and the remembered proposal both stay as they are.
    // Otherwise both change together, so that saving recognises the number as the program's.
    if (copy_->NextPartNumber(number)) {
        ESerialCode->setText(number);
        autoNumber_ = number;
    }
}

void TFmWare::CopyNumberToFactorySN()
{
    EFactorySN->setText(ESerialCode->text());
}

void TFmWare::ChooseManufacturer()
{
    Ref<ISqlAccountBookElement> book = copy_->GetAccountBook();
    // Choosing needs an account book to find the providers in and the main program to show the
    // selection.
    if (!book || !GlobalProgram)
        return;
    Ref<IInterface> providers = book->ResolvePath(GUID_ModuleProvider.toString());
    Ref<IInterface> chosen = GlobalProgram->SelectElement(providers.get(), QString());
    // Only a provider names a place of origin; anything else changes nothing.
    if (Ref<IProviderElement> provider = query<IProviderElement>(chosen))
        EManufacturer_Name->setText(provider->GetCaption());
}

// The checks run in the order name, number present, number unique, and stop at the first failure,
// whose balloon also moves the focus to the box. The uniqueness check comes last and so never gets
// an empty number.
bool TFmWare::Validate()
{
    if (EWareName->text().isEmpty()) {
        ShowBalloon(EWareName, Format(QStringLiteral("%s 不能为空。"), {LWareName->text()}),
                    QStringLiteral("\r\n\r\n提示:在本系统中,凡带*号的项为必填项"));
        return false;
    }
    const QString number = ESerialCode->text();
    if (number.isEmpty()) {
        ShowBalloon(ESerialCode, QStringLiteral("配件编号 不能为空。"),
                    QStringLiteral("\r\n\r\n提示:点击 配件编号>> 按钮可自动生成编号"));
        return false;
    }
    // The copy carries the part's IID: its own number does not count.
    if (copy_->IsSerialCodeTaken(number)) {
        ShowBalloon(ESerialCode, Format(QStringLiteral("%0:s 不能重复。"), {LSerialCode->text()}),
                    Format(QStringLiteral("\r\n\r\n提示:系统发现该配件编号(%0:s)已存在"), {number}));
        return false;
    }
    return true;
}

void TFmWare::FillHoldMenu(QMenu *menu)
{
    // The items that choose what is kept come from the copy's own menu; a copy without one still
    // gets the entry for the numbering rule below.
    if (Ref<IContextMenuAble> hold = copy_->GetHoldMenu()) {
        TMenuItemDynArray items;
        hold->GetMenuItems(items, GUID_NULL, {});
        AddMenuItems(menu, items);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("配件编号自动生成规则"), this, [this] { EditNumberRule(); });
}

bool TFmWare::EditNumberRule()
{
    return TFmWareAutoSNRule::Edit();
}

// ---- Numbering rule -----------------------------------------------------------------------------

TFmWareAutoSNRule::TFmWareAutoSNRule(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmWareAutoSNRule"));
    setWindowTitle(QStringLiteral("配件自动编号规则"));
    resize(449, 242);
    auto *layout = new QVBoxLayout(this);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("编号前缀"), this));
    EPreSN = new QLineEdit(this);
    EPreSN->setObjectName(QStringLiteral("EPreSN"));
    line->addWidget(EPreSN, 1);
    ENoPreSN = new QCheckBox(QStringLiteral("无编号前缀"), this);
    ENoPreSN->setObjectName(QStringLiteral("ENoPreSN"));
    line->addWidget(ENoPreSN);
    layout->addLayout(line);
    auto *styles = new QGroupBox(QStringLiteral("编号样式"), this);
    styles->setObjectName(QStringLiteral("ESNStyle"));
    auto *stylesLayout = new QHBoxLayout(styles);
    // The position in this list is the style number that is stored, so the order must not change.
    // With the prefix "A" and the number 7, the captions stand for "A.7", "A7" and "A-7".
    const char *captions[] = {"前缀.n", "前缀n", "前缀-n"};
    for (int i = 0; i < 3; ++i) {
        ESNStyle[i] = new QRadioButton(QString::fromUtf8(captions[i]), styles);
        stylesLayout->addWidget(ESNStyle[i]);
    }
    ESNStyle[0]->setChecked(true);
    layout->addWidget(styles);
    layout->addWidget(new QLabel(QStringLiteral("说明，n为系统自动递增的数字编号"), this));
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal clicked comes from the user and not from setChecked, so code that sets the tick
    // has to call NoPrefixClicked itself, as Edit does.
    connect(ENoPreSN, &QCheckBox::clicked, this, [this] { NoPrefixClicked(); });
}

void TFmWareAutoSNRule::NoPrefixClicked()
{
    const bool none = ENoPreSN->isChecked();
    EPreSN->setEnabled(!none);
    // The parent of the buttons is their group box, so the styles disappear as a whole: without a
    // prefix there is nothing to join to the number. The text typed as prefix stays in its box and
    // is usable again when the tick is removed.
    ESNStyle[0]->parentWidget()->setVisible(!none);
}

QString TFmWareAutoSNRule::Prefix() const
{
    // The tick wins over the text: a prefix still standing in the disabled box is not stored.
    return ENoPreSN->isChecked() ? QString() : EPreSN->text();
}

// The choice is kept while the group is hidden, so a style is returned even when there is no
// prefix.
int TFmWareAutoSNRule::Style() const
{
    for (int i = 0; i < 3; ++i)
        if (ESNStyle[i]->isChecked())
            return i;
    return 0;
}

void TFmWareAutoSNRule::OkClicked()
{
    BalloonTitle.clear();
    // An empty prefix is accepted when the user has said so with the tick; otherwise the dialog
    // stays open and the balloon asks for one.
    if (EPreSN->text().isEmpty() && !ENoPreSN->isChecked()) {
        BalloonTitle = QStringLiteral("请输入编号前缀");
        EPreSN->setFocus();
        if (GlobalProgram)
            GlobalProgram->ShowControlBalloon(EPreSN, BalloonTitle, BalloonTitle);
        return;
    }
    accept();
}

bool TFmWareAutoSNRule::Edit()
{
    TFmWareAutoSNRule dialog;
    QString prefix;
    int style = 0;
    // An empty stored prefix is how "no prefix" is saved, so it opens the dialog in the same way
    // as a rule that could not be read: the tick set and the prefix box disabled.
    if (HoldParamStore().ReadAutoSNRule(RuleName, prefix, style) && !prefix.isEmpty()) {
        dialog.EPreSN->setText(prefix);
        // A stored style outside 0 to 2 has no button; the first one, checked by the constructor,
        // then stays chosen.
        if (style >= 0 && style <= 2)
            dialog.ESNStyle[style]->setChecked(true);
    } else {
        dialog.EPreSN->clear();
        dialog.ENoPreSN->setChecked(true);
        dialog.NoPrefixClicked();
    }
    if (!RunMasterDialog(dialog))
        return false;
    // The rule is written after OK and in one call, so cancelling leaves the stored rule
    // untouched.
    HoldParamStore().WriteAutoSNRule(RuleName, dialog.Prefix(), dialog.Style());
    return true;
}

} // namespace zq
