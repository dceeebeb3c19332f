// Money, integer and element edit boxes typed into offscreen, and the page-setup dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include "support/windows/InputHelpers.h"
#include <gtest/gtest.h>

#include "widgets/ElementEdit.h"
#include "widgets/FmCommPageSetup.h"
#include "widgets/IntEdit.h"
#include "widgets/MoneyEdit.h"
#include "framework/comm/PaperSize.h"
#include "framework/comm/StoredRange.h"
#include "framework/comm/UniqueElement.h"

using namespace zq;

namespace {

// A window with the box under test and a second box to move the focus to.
template <class Edit> struct Form
{
    QWidget window;
    Edit *edit = new Edit(&window);
    QLineEdit *other = new QLineEdit(&window);
    Form()
    {
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void type(const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        input::keyClicks(edit, text);
    }
    void leave() { other->setFocus(); }
};

Currency money(const char *text)
{
    return *Currency::parse(QString::fromUtf8(text));
}

} // namespace

TEST(MoneyEditTest, TypedTextIsReadAsNumberFullWidthOrExpression)
{
    struct Case
    {
        const char *typed;
        const char *value;
        bool red; // not a plain amount while typed
    } cases[] = {
        {"12.5", "12.5", false},          {"-3", "-3", false},        {"１２＋３", "15", true},
        {"１２３．４５", "123.45", true}, {"1+2", "3", true},         {"2*(3+4)/7", "2", true},
        {"0.00015", "0.0002", false},     {"１２。５", "12.5", true}, {"10／4", "2.5", true},
    };
    for (const Case &c : cases) {
        Form<TMoneyEdit> f;
        f.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(f.edit->Value(), money(c.value)) << c.typed;
        EXPECT_EQ(f.edit->palette().color(QPalette::Text) == Qt::red, c.red) << c.typed;
        f.leave();
        EXPECT_EQ(f.edit->Value(), money(c.value)) << c.typed;
        EXPECT_EQ(f.edit->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_TRUE(f.edit->LastInputError().isEmpty());
    }
}

TEST(MoneyEditTest, BadInputKeepsTheOldAmountAndSaysWhy)
{
    for (const char *bad : {"abc", "1+", "12元", "1/0", "(((", "1e400"}) {
        Form<TMoneyEdit> f;
        QString told;
        f.edit->OnInvalidInput = [&](const QString &m) { told = m; };
        f.edit->SetValue(money("88.8"));
        f.type(QString::fromUtf8(bad));
        EXPECT_EQ(f.edit->Value(), money("88.8")) << bad; // never a silent 0
        f.leave();
        EXPECT_EQ(f.edit->text(), "88.8") << bad;
        EXPECT_EQ(f.edit->Value(), money("88.8"));
        EXPECT_TRUE(told.contains(QString::fromUtf8(bad))) << told.toStdString();
        EXPECT_TRUE(told.contains("88.8"));
    }
    // An emptied box is no amount at all, not an error.
    Form<TMoneyEdit> f;
    f.edit->SetValue(money("5"));
    f.type("x");
    f.edit->clear();
    f.leave();
    EXPECT_TRUE(f.edit->Value().isZero());
    EXPECT_TRUE(f.edit->LastInputError().isEmpty());
}

// An amount that reads but lies past what is stored exactly keeps the old amount and says so; the
// largest storable one is taken.
TEST(MoneyEditTest, AnAmountPastTheStoredRangeIsRefusedWithAMessage)
{
    for (const char *past : {"1e15", "900719925474.0992", "-900719925474.0992", "99999*99999999"}) {
        Form<TMoneyEdit> f;
        QString told;
        f.edit->OnInvalidInput = [&](const QString &m) { told = m; };
        f.edit->SetValue(money("2000"));
        f.type(QString::fromUtf8(past));
        EXPECT_EQ(f.edit->Value(), money("2000")) << past;
        f.leave();
        EXPECT_EQ(f.edit->Value(), money("2000")) << past;
        EXPECT_TRUE(told.contains(OutOfStoredRangeText())) << past << ": " << told.toStdString();
        EXPECT_TRUE(told.contains("2000")) << told.toStdString();
    }
    Form<TMoneyEdit> f;
    f.type("900719925474.0991");
    f.leave();
    EXPECT_EQ(f.edit->Value(), Currency::fromRaw(MaxStoredRaw));
    EXPECT_TRUE(f.edit->LastInputError().isEmpty());
}

// The box reads a number as the line grid and the imports do: a comma only as thousands grouping,
// no NaN or infinity; what it refuses it refuses for the right reason.
TEST(MoneyEditTest, TheReasonOfARefusalIsWhatIsWrongWithTheText)
{
    const struct
    {
        const char *typed;
        const char *value;  // taken
        const char *reason; // refused: the text and what is wrong with it
    } cases[] = {
        {"1,500", "1500", nullptr},
        {"1,234,567.5", "1234567.5", nullptr},
        {"-5", "-5", nullptr},
        {"－5", "-5", nullptr},
        {"NaN", nullptr, "金额\"NaN\"不是数字"},
        {"inf", nullptr, "金额\"inf\"不是数字"},
        {"--5", nullptr, "金额\"--5\"不是数字"},
        {"0x10", nullptr, "金额\"0x10\"不是数字"},
        {"1,5", nullptr, "金额\"1,5\"中的逗号含义不明"},
        {"1.234,5", nullptr, "金额\"1.234,5\"中的逗号含义不明"},
        {"1e400", nullptr, "金额\"1e400\"超出可保存的范围(绝对值最大 900719925474.0991)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Form<TMoneyEdit> f;
        QString told;
        f.edit->OnInvalidInput = [&](const QString &m) { told = m; };
        f.edit->SetValue(money("88.8"));
        f.type(QString::fromUtf8(c.typed));
        f.leave();
        if (c.value) {
            EXPECT_EQ(f.edit->Value(), money(c.value));
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        } else {
            EXPECT_EQ(f.edit->Value(), money("88.8"));
            EXPECT_TRUE(told.startsWith(QString::fromUtf8(c.reason))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("超出")) && !QByteArray(c.reason).contains("超出"))
                << told.toStdString();
        }
    }
}

TEST(MoneyEditTest, UnitsAndTheUnfocusedText)
{
    Form<TMoneyEdit> f;
    f.edit->SetValue(Currency());
    EXPECT_EQ(f.edit->text(), ""); // zero shows nothing while edited
    EXPECT_EQ(f.edit->DisplayText(), "0");
    f.edit->SetShowMoneyUnit(true);
    EXPECT_EQ(f.edit->DisplayText(), "0.00");
    f.edit->SetValue(money("1234567.891"));
    EXPECT_EQ(f.edit->DisplayText(), "1,234,567.89");

    f.edit->SetValue(Currency(12345));
    f.edit->SetMoneyUnit(Mu_Ten_thousand);
    EXPECT_EQ(f.edit->text(), "1.2345");
    EXPECT_EQ(f.edit->Value(), Currency(12345));
    EXPECT_EQ(f.edit->UnitText(), "万元");
    f.type("1.5");
    EXPECT_EQ(f.edit->Value(), Currency(15000));
    f.leave();
    f.edit->SetMoneyUnit(Mu_Default);
    EXPECT_EQ(f.edit->text(), "15000");
    // More decimals than the amount keeps are read before scaling, not after.
    f.edit->SetMoneyUnit(Mu_Ten_thousand);
    f.type("0.00012345");
    EXPECT_EQ(f.edit->Value(), money("1.2345"));
    // A double click on the unit strip switches the unit and keeps the amount.
    f.leave();
    const Currency before = f.edit->Value();
    input::mouseDClick(f.edit, Qt::LeftButton, {}, QPoint(f.edit->width() - 5, f.edit->height() / 2));
    EXPECT_EQ(f.edit->MoneyUnit(), Mu_Default);
    EXPECT_EQ(f.edit->Value(), before);
}

TEST(IntEditTest, ReadingClampingAndKeys)
{
    Form<TIntEdit> f;
    // Equal bounds: no bounds at all.
    f.edit->SetValue(-7);
    EXPECT_EQ(f.edit->Value(), -7);
    f.edit->SetMinValue(1);
    f.edit->SetMaxValue(10);
    f.edit->SetValue(0);
    EXPECT_EQ(f.edit->text(), "1");
    f.edit->SetValue(11);
    EXPECT_EQ(f.edit->text(), "10");
    f.edit->SetValue(5);
    f.type("99");
    f.leave();
    EXPECT_EQ(f.edit->text(), "10"); // clamped on leaving

    // Numbers round half to even; unfocused the text is rewritten.
    struct Case
    {
        const char *text;
        int value;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"7", 7}};
    f.edit->SetMinValue(0);
    f.edit->SetMaxValue(0);
    for (const Case &c : cases) {
        f.edit->setText(c.text);
        EXPECT_EQ(f.edit->Value(), c.value) << c.text;
        EXPECT_EQ(f.edit->text(), QString::number(c.value));
    }

    // Only sign, digits and the decimal point get in; Up and Down step by the increment.
    f.edit->SetValue(0);
    f.type("1a2");
    EXPECT_EQ(f.edit->text(), "12");
    f.edit->SetIncrement(5);
    input::keyClick(f.edit, Qt::Key_Up);
    EXPECT_EQ(f.edit->Value(), 17);
    input::keyClick(f.edit, Qt::Key_Down);
    input::keyClick(f.edit, Qt::Key_Down);
    EXPECT_EQ(f.edit->Value(), 7);
    f.edit->setReadOnly(true);
    input::keyClick(f.edit, Qt::Key_Up);
    EXPECT_EQ(f.edit->Value(), 7);
    f.edit->setReadOnly(false);
    f.edit->SetEditorEnabled(false);
    input::keyClicks(f.edit, "3");
    input::keyClick(f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit->text(), "7");
}

TEST(IntEditTest, BadTextKeepsTheOldValueAndSaysWhy)
{
    Form<TIntEdit> f;
    f.edit->SetMinValue(1);
    f.edit->SetMaxValue(100);
    f.edit->SetValue(42);
    f.edit->setFocus();
    f.edit->setText("+-"); // typeable, but no number
    EXPECT_EQ(f.edit->palette().color(QPalette::Text), QColor(Qt::red));
    f.leave();
    EXPECT_EQ(f.edit->text(), "42");
    EXPECT_EQ(f.edit->Value(), 42);
    EXPECT_TRUE(f.edit->LastInputError().contains("+-"));
    f.edit->setText("2.5");
    EXPECT_EQ(f.edit->palette().color(QPalette::Text), QColor(0, 255, 0));
}

namespace {
class TNamed : public TUniqueElement, public IElement
{
    ZQ_INTERFACES(TUniqueElement, IElement)
public:
    explicit TNamed(QString name) : name_(std::move(name)) { SetID(Guid::create()); }
    Guid GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override { return name_; }
    QString GetHint() override { return name_ + QStringLiteral("的提示|详细"); }
    QString GetTypeCaption() override { return QStringLiteral("客户"); }

private:
    QString name_;
};
} // namespace

TEST(ElementEditTest, BoundElementTypedTextAndColours)
{
    Form<TElementEdit> f;
    EXPECT_FALSE(f.edit->HasElement());
    EXPECT_EQ(f.edit->GetElementID(), Guid());
    // Empty and unbound: leaving turns the box the element colour.
    f.edit->setFocus();
    f.leave();
    EXPECT_EQ(f.edit->BackColor(), f.edit->HasElementColor);

    auto customer = make<TNamed>(QStringLiteral("华东机械"));
    f.edit->SetElement(Ref<IInterface>(static_cast<IElement *>(customer.get())));
    EXPECT_EQ(f.edit->text(), "华东机械");
    EXPECT_EQ(f.edit->toolTip(), "华东机械的提示");
    EXPECT_EQ(f.edit->GetElementID(), customer->GetID());

    // Typing changes the colour; leaving puts the element's caption back.
    f.type("别的");
    EXPECT_EQ(f.edit->BackColor(), f.edit->ChangeColor);
    f.leave();
    EXPECT_EQ(f.edit->text(), "华东机械");
    EXPECT_EQ(f.edit->BackColor(), f.edit->HasElementColor);

    // Text that names no element keeps its text and gets the mark and the hint.
    f.edit->SetElement(nullptr);
    f.type("无此客户");
    EXPECT_FALSE(f.edit->ShowsInvalidMark()); // not while it is being typed
    f.leave();
    EXPECT_EQ(f.edit->text(), "无此客户");
    EXPECT_TRUE(f.edit->ShowsInvalidMark());
    EXPECT_EQ(f.edit->toolTip(), "该输入值无效");
    EXPECT_EQ(f.edit->BackColor(), QColor(Qt::white));
    // The mark is drawn: red pixels appear under the text.
    const QImage shot = f.edit->grab().toImage();
    bool red = false;
    for (int y = shot.height() / 2; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() / 2 && !red; ++x)
            red = shot.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_TRUE(red);
}

// ---- Page setup

TEST(PageSetupTest, LoadShowsCentimetresAndSaveGivesMillimetres)
{
    TFmCommPageSetup form;
    EXPECT_EQ(form.EPageSize->count(), 67);
    EXPECT_EQ(form.EPageSize->itemText(8), "A4");
    EXPECT_EQ(form.EPageSize->itemText(66), "Custom");
    EXPECT_TRUE(form.EAsDefault->isChecked());

    TPaperSetting a4;
    form.LoadPaperSetting(a4);
    EXPECT_EQ(form.EPaperWidth->text(), "21 厘米");
    EXPECT_EQ(form.EPaperHight->text(), "29.7 厘米");
    EXPECT_EQ(form.EMarginTop->text(), "1.5");
    TPaperSetting back;
    back.PaperType = 0;
    form.SavePaperSetting(back);
    EXPECT_EQ(back, a4);

    // A margin of 1.26 cm is 13 mm; an unreadable size is 0 mm; a bare number is centimetres.
    form.EMarginLeft->SetValue(*Currency::parse("1.26"));
    form.EPaperWidth->setText("宽");
    form.EPaperHight->setText("30");
    form.SavePaperSetting(back);
    EXPECT_EQ(back.MarginLeftMM, 13);
    EXPECT_EQ(back.PaperWidthMM, 0);
    EXPECT_EQ(back.PaperHeightMM, 300);
}

TEST(PageSetupTest, ContinuousFeedCustomPaperAndRoundTrips)
{
    TFmCommPageSetup form;
    TPaperSetting feed;
    feed.AutoHeight = true;
    feed.PaperWidthMM = 210;
    feed.PaperType = 66;
    form.LoadPaperSetting(feed);
    EXPECT_EQ(form.EPageSize->currentText(), "A4"); // the first kind 210 mm wide
    EXPECT_EQ(form.EPaperWidth->text(), "21 厘米");
    EXPECT_TRUE(form.EPaperHight->isHidden());
    EXPECT_FALSE(form.EOrientation->isEnabled());

    feed.PaperWidthMM = 241;
    form.LoadPaperSetting(feed);
    EXPECT_EQ(form.EPageSize->currentText(), "Custom");

    // Choosing Custom keeps the sizes shown; choosing A5 shows its size.
    form.SetAutoHeight(false);
    form.EPaperWidth->setText("10 厘米");
    form.EPaperHight->setText("15 厘米");
    form.SetPaperType(66);
    QMetaObject::invokeMethod(form.EPageSize, "activated", Q_ARG(int, 66));
    EXPECT_EQ(form.EPaperWidth->text(), "10 厘米");
    form.SetPaperType(10);
    QMetaObject::invokeMethod(form.EPageSize, "activated", Q_ARG(int, 10));
    EXPECT_EQ(form.EPaperWidth->text(), "14.8 厘米");
    EXPECT_EQ(form.EPaperHight->text(), "21 厘米");

    const TPaperSetting settings[] = {
        {8, 210, 297, false, 1, 10, 20, 30, 40}, {66, 100, 150, false, 0, 5, 5, 5, 5},
        {66, 241, 130, true, 0, 0, 7, 0, 7},     {8, 210, 130, true, 0, 0, 7, 0, 7},
        {7, 297, 420, false, 1, 12, 13, 14, 15},
    };
    for (const TPaperSetting &s : settings) {
        TFmCommPageSetup f;
        f.LoadPaperSetting(s);
        TPaperSetting out{};
        f.SavePaperSetting(out);
        TPaperSetting want = s;
        if (s.AutoHeight)
            want.PaperHeightMM = 0; // no height with continuous feed
        EXPECT_EQ(out, want) << s.PaperType;
    }
}

TEST(PageSetupTest, TheProgramsOperationKeepsTheRecordOnCancel)
{
    TPaperSetting s;
    s.MarginTopMM = 22;
    const TPaperSetting before = s;
    EXPECT_EQ(EditPageSetupDialog(nullptr, s, nullptr, [](TFmCommPageSetup &) { return false; }), 1);
    EXPECT_EQ(s, before);
    EXPECT_EQ(EditPageSetupDialog(nullptr, s, nullptr,
                                  [](TFmCommPageSetup &f) {
                                      f.EAsDefault->setChecked(false);
                                      f.SetLandscape(true);
                                      f.SetMarginTopMM(9);
                                      return true;
                                  }),
              0);
    EXPECT_EQ(s.Orientation, 1);
    EXPECT_EQ(s.MarginTopMM, 9);
    const QPageSize size = PaperPageSize(before);
    EXPECT_EQ(size.id(), QPageSize::A4);
    TPaperSetting custom;
    custom.PaperType = 66;
    custom.PaperWidthMM = 100;
    custom.PaperHeightMM = 150;
    EXPECT_EQ(PaperPageSize(custom).size(QPageSize::Millimeter).toSize(), QSize(100, 150));
}
