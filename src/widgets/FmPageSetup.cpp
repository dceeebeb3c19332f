/*
 * Builds the page-setup dialog and converts between the units around it. The paper table holds
 * thousandths of an inch or tenths of a millimetre, the edits show centimetres, and callers read
 * and set whole millimetres. The index in the paper list is the paper kind and also the index into
 * PaperSizes, so list, names and table must keep one order. User actions refresh the size edits
 * through EPageSizeChange and EIsAutoHeightClick; setters called by code do not fire those
 * signals, so the caller has to mind their order.
 */
#include "FmPageSetup.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "MoneyEdit.h"
#include "framework/comm/Format.h"
#include "framework/comm/PaperSize.h"

namespace zq {

const QStringList &PaperTypeNames()
{
    static const QStringList names = {
        "Letter",
        "LetterSmall",
        "Tabloid",
        "Ledger",
        "Legal",
        "Statement",
        "Executive",
        "A3",
        "A4",
        "A4Small",
        "A5",
        "B4",
        "B5",
        "Folio",
        "Quatro",
        "10x14",
        "11x17",
        "Note",
        "Env9",
        "Env10",
        "Env11",
        "Env12",
        "Env14",
        "CSheet",
        "DSheet",
        "ESheet",
        "EnvDL",
        "EnvC5",
        "EnvC3",
        "EnvC4",
        "EnvC6",
        "EnvC65",
        "EnvB4",
        "EnvB5",
        "EnvB6",
        "EnvItaly",
        "EnvMonarch",
        "EnvPersonal",
        "FanfoldUSStd",
        "FanfoldGermanStd",
        "FanfoldGermanLegal",
        "B4ISO",
        "JapanesePostcard",
        "9x11",
        "10x11",
        "15x11",
        "EnvInvite",
        "LetterExtra",
        "LegalExtra",
        "TabloidExtra",
        "A4Extra",
        "LetterTransverse",
        "A4Transverse",
        "LetterExtraTransverse",
        "SuperASuperAA4",
        "SuperBSuperBA3",
        "LetterPlus",
        "A4Plus",
        "A5Transverse",
        "B5Transverse",
        "A3Extra",
        "A5Extra",
        "B5Extra",
        "A2",
        "A3Transverse",
        "A3ExtraTransverse",
        "Custom",
    };
    // Checked in debug builds; PaperPageSize and the paper list index the names by kind, so a name
    // added or dropped alone would shift the kinds after it.
    Q_ASSERT(names.size() == PaperTypeCount);
    return names;
}

namespace {
// Tenths of a millimetre of a table value, exactly for inch papers (0.001 inch = 0.0254 mm).
int toLoMetric(int value, TUnits units)
{
    // Example: 8500 is 8.5 inches and gives 8500 * 0.254 = 2159, that is 215.9 mm.
    if (units == mmHiEnglish)
        return int(std::lround(value * 0.254));
    return value;
}

double tableCentimetres(int value, TUnits units)
{
    // 8500 in thousandths of an inch gives 21.59, and 2100 in tenths of a millimetre gives 21.
    return units == mmHiEnglish ? value * 2.54 / 1000.0 : value / 100.0;
}

constexpr char16_t kCm[] = u"厘米";
} // namespace

QSize PaperTypeSizeLoMetric(int paperType)
{
    // A kind outside the table yields a default QSize, which is invalid (-1 x -1) and not 0 x 0.
    if (paperType < 0 || paperType >= PaperTypeCount)
        return {};
    const TPaperSize &p = PaperSizes[size_t(paperType)];
    return QSize(toLoMetric(p.Width, p.Units), toLoMetric(p.Height, p.Units));
}

QPageSize PaperPageSize(const TPaperSetting &s)
{
    if (s.PaperType >= 0 && s.PaperType < pCustom && !s.AutoHeight) {
        const TPaperSize &p = PaperSizes[size_t(s.PaperType)];
        // The size is passed in the table's own unit, so inch papers are not rounded to
        // millimetres: 8500 / 1000 = 8.5 inches, 2100 / 10 = 210 mm. FuzzyMatch lets Qt recognise
        // a standard size despite small differences.
        const QPageSize::Unit unit = p.Units == mmHiEnglish ? QPageSize::Inch : QPageSize::Millimeter;
        const double f = p.Units == mmHiEnglish ? 1000.0 : 10.0;
        return QPageSize(QSizeF(p.Width / f, p.Height / f), unit, PaperTypeNames()[s.PaperType],
                         QPageSize::FuzzyMatch);
    }
    // At least 1 mm each way, since a QPageSize with an empty size is invalid. ExactMatch keeps a
    // size close to a standard one from being turned into it.
    return QPageSize(QSizeF(std::max(1, s.PaperWidthMM), std::max(1, s.PaperHeightMM)), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}

QString CentimetreText(double centimetres)
{
    return FormatFloat(QStringLiteral("0.##"), centimetres) + u' ' + QString::fromUtf16(kCm);
}

int CentimetreTextToMM(const QString &text)
{
    QString number = text;
    // The unit is optional, so a bare number typed by the user is read as centimetres too.
    const int at = int(number.indexOf(QString::fromUtf16(kCm)));
    if (at >= 0)
        number.truncate(at);
    bool ok = false;
    const float cm = number.trimmed().toFloat(&ok);
    // toFloat also accepts words such as "inf" and "nan", which must not reach the conversion to
    // int.
    if (!ok || !std::isfinite(cm))
        return 0;
    // Halves go to the even millimetre in the default rounding mode: "21.59 厘米" gives 215.9 and so
    // 216, "2.25" gives 22.5 and so 22.
    const double mm = std::nearbyint(double(cm) * 10.0);
    // The bound keeps the cast within int; a larger number counts as unreadable and gives 0.
    return std::fabs(mm) < 1e9 ? int(mm) : 0;
}

TFmPageSetup::TFmPageSetup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("页面设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(457, 456);

    auto *outer = new QVBoxLayout(this);
    auto *paper = new QGroupBox(QStringLiteral("纸张"), this);
    auto *grid = new QGridLayout(paper);
    EIsAutoHeight = new QCheckBox(QStringLiteral("滚筒进纸"), paper);
    EPageSize = new QComboBox(paper);
    EPageSize->setEditable(false);
    EPageSize->setMaxVisibleItems(16);
    EPaperWidth = new QLineEdit(paper);
    EPaperHight = new QLineEdit(paper);
    LPaperHight = new QLabel(QStringLiteral("高度"), paper);
    grid->addWidget(new QLabel(QStringLiteral("纸张大小"), paper), 0, 0);
    grid->addWidget(EPageSize, 0, 1);
    grid->addWidget(EIsAutoHeight, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("宽度"), paper), 1, 0);
    grid->addWidget(EPaperWidth, 1, 1);
    grid->addWidget(LPaperHight, 2, 0);
    grid->addWidget(EPaperHight, 2, 1);
    outer->addWidget(paper);

    EOrientation = new QGroupBox(QStringLiteral("方向"), this);
    auto *orient = new QHBoxLayout(EOrientation);
    EPortrait = new QRadioButton(QStringLiteral("纵向"), EOrientation);
    ELandscape = new QRadioButton(QStringLiteral("横向"), EOrientation);
    EPortrait->setChecked(true);
    orient->addWidget(EPortrait);
    orient->addWidget(ELandscape);
    outer->addWidget(EOrientation);

    auto *margins = new QGroupBox(QStringLiteral("页边距(厘米)"), this);
    auto *mg = new QGridLayout(margins);
    EMarginTop = new TMoneyEdit(margins);
    EMarginBottom = new TMoneyEdit(margins);
    EMarginLeft = new TMoneyEdit(margins);
    EMarginRight = new TMoneyEdit(margins);
    mg->addWidget(new QLabel(QStringLiteral("上"), margins), 0, 0);
    mg->addWidget(EMarginTop, 0, 1);
    mg->addWidget(new QLabel(QStringLiteral("下"), margins), 0, 2);
    mg->addWidget(EMarginBottom, 0, 3);
    mg->addWidget(new QLabel(QStringLiteral("左"), margins), 1, 0);
    mg->addWidget(EMarginLeft, 1, 1);
    mg->addWidget(new QLabel(QStringLiteral("右"), margins), 1, 2);
    mg->addWidget(EMarginRight, 1, 3);
    outer->addWidget(margins);

    extra_ = new QWidget(this);
    // Installs itself as the layout of extra_; derived dialogs add their controls through
    // ExtraArea()->layout() and need it to exist.
    new QVBoxLayout(extra_);
    extra_->layout()->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(extra_);
    outer->addStretch(1);

    auto *buttons = new QHBoxLayout;
    BtOK = new QPushButton(QStringLiteral("确定"), this);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtOK->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(BtOK);
    buttons->addWidget(BtCancel);
    outer->addLayout(buttons);
    connect(BtOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Both clicked and activated come from user actions alone. SetAutoHeight and SetPaperType
    // therefore do not run these handlers through the signals, and a loaded custom size is not
    // overwritten by a selection.
    connect(EIsAutoHeight, &QCheckBox::clicked, this, [this] { EIsAutoHeightClick(); });
    connect(EPageSize, &QComboBox::activated, this, [this] { EPageSizeChange(); });
}

// The constructor leaves the list empty. Until this has run, PaperType() is -1 and SetPaperType
// has no row to select.
void TFmPageSetup::FillPaperNames()
{
    EPageSize->clear();
    EPageSize->addItems(PaperTypeNames());
}

namespace {
// Centimetres of the box times ten, rounded half to even.
int marginMM(const TMoneyEdit *edit)
{
    // The raw value counts ten-thousandths of a centimetre, so 2.5 cm is 25000 and becomes 250000
    // here, which is 25 mm.
    const int64_t tenths = edit->Value().raw() * 10; // in 1/10000 mm
    int64_t q = tenths / 10000, r = tenths % 10000;
    // Division truncates towards zero; this turns it into a floor with a remainder from 0 to 9999,
    // so one rounding rule serves both signs. For -0.25 cm, q = -2 and r = -5000 become -3 and
    // 5000, and the odd q is then raised to -2.
    if (r < 0) {
        r += 10000;
        --q;
    }
    // An exact half rises only from an odd q: 0.25 cm stays 2 mm, 0.35 cm becomes 4 mm.
    if (r > 5000 || (r == 5000 && (q & 1)))
        ++q;
    return int(q);
}
} // namespace

int TFmPageSetup::MarginTopMM() const
{
    return marginMM(EMarginTop);
}
int TFmPageSetup::MarginLeftMM() const
{
    return marginMM(EMarginLeft);
}
int TFmPageSetup::MarginBottomMM() const
{
    return marginMM(EMarginBottom);
}
int TFmPageSetup::MarginRightMM() const
{
    return marginMM(EMarginRight);
}
void TFmPageSetup::SetMarginTopMM(int mm)
{
    // One millimetre is 1000 raw units: 25 mm gives 25000, shown as 2.5 cm. Widening to 64 bits
    // first keeps the product from overflowing.
    EMarginTop->SetValue(Currency::fromRaw(int64_t(mm) * 1000));
}
void TFmPageSetup::SetMarginLeftMM(int mm)
{
    EMarginLeft->SetValue(Currency::fromRaw(int64_t(mm) * 1000));
}
void TFmPageSetup::SetMarginBottomMM(int mm)
{
    EMarginBottom->SetValue(Currency::fromRaw(int64_t(mm) * 1000));
}
void TFmPageSetup::SetMarginRightMM(int mm)
{
    EMarginRight->SetValue(Currency::fromRaw(int64_t(mm) * 1000));
}

bool TFmPageSetup::Landscape() const
{
    return ELandscape->isChecked();
}
// The two radio buttons share a parent and exclude each other, so checking one clears the other.
void TFmPageSetup::SetLandscape(bool landscape)
{
    (landscape ? ELandscape : EPortrait)->setChecked(true);
}
int TFmPageSetup::PaperType() const
{
    return EPageSize->currentIndex();
}
// Leaves the width and height edits as they are; the caller fills them.
void TFmPageSetup::SetPaperType(int type)
{
    EPageSize->setCurrentIndex(type);
}
int TFmPageSetup::PaperWidthMM() const
{
    return CentimetreTextToMM(EPaperWidth->text());
}
int TFmPageSetup::PaperHeightMM() const
{
    return CentimetreTextToMM(EPaperHight->text());
}
bool TFmPageSetup::AutoHeight() const
{
    return EIsAutoHeight->isChecked();
}

void TFmPageSetup::SetAutoHeight(bool on)
{
    EIsAutoHeight->setChecked(on);
    // setChecked does not emit clicked, so the dependent controls are updated by hand. Switching
    // off also rewrites the height from the selected kind, so a custom height survives only if
    // custom paper was selected before.
    EIsAutoHeightClick();
}

void TFmPageSetup::EPageSizeChange()
{
    const int kind = EPageSize->currentIndex();
    if (kind < 0 || kind >= pCustom)
        return; // custom paper keeps the sizes shown
    const TPaperSize &p = PaperSizes[size_t(kind)];
    EPaperWidth->setText(CentimetreText(tableCentimetres(p.Width, p.Units)));
    EPaperHight->setText(CentimetreText(tableCentimetres(p.Height, p.Units)));
}

void TFmPageSetup::EIsAutoHeightClick()
{
    const bool on = EIsAutoHeight->isChecked();
    EPaperHight->setVisible(!on);
    LPaperHight->setVisible(!on);
    // Disabling the group leaves the chosen button checked, so Landscape() still reports it.
    EOrientation->setEnabled(!on);
    if (!on) {
        // Back on single sheets, a standard kind gets its table height again; the width is left
        // alone, and custom paper keeps the height text it had.
        const int kind = EPageSize->currentIndex();
        if (kind >= 0 && kind < pCustom) {
            const TPaperSize &p = PaperSizes[size_t(kind)];
            EPaperHight->setText(CentimetreText(tableCentimetres(p.Height, p.Units)));
        }
    }
}

} // namespace zq
