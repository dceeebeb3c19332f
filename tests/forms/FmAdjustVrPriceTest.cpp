// The settlement price dialog of the documents, drawn off screen.
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "forms/documents/FmAdjustVrPrice.h"
#include "widgets/MoneyEdit.h"

namespace zq::test {

// Takes the settlement price dialog from refusal to acceptance: OK is disabled until the adjust
// action is triggered, after which the new price reads the old 120, and TryAccept still refuses
// until a reason is typed.
TEST(FmAdjustVrPriceTest, OkNeedsTheCheckActionAndAReason)
{
    TFmAdjustVrPrice form;
    form.EOldPrice->SetValue(Currency(120));
    EXPECT_FALSE(form.BtOK->isEnabled());
    EXPECT_FALSE(form.TryAccept());
    form.AcAdjustPrice->trigger();
    EXPECT_TRUE(form.BtOK->isEnabled());
    EXPECT_EQ(form.ENewPrice->Value(), Currency(120));
    EXPECT_EQ(form.AcAdjustPrice->text(), QStringLiteral("调整结算价格为<<"));
    form.ENewPrice->SetValue(Currency(100));
    EXPECT_FALSE(form.TryAccept()); // no reason yet
    form.EPriceReason->setPlainText(QStringLiteral("老客户"));
    // The note joins all three inputs: the reason 老客户, the old price 120 and the new price 100.
    EXPECT_EQ(form.PriceNote(), QStringLiteral("因老客户将结算价120调整为100"));
    form.show();
    const QString file = QDir::temp().filePath(QStringLiteral("FmAbjustVrPrice.png"));
    EXPECT_TRUE(form.grab().save(file));
    EXPECT_TRUE(form.TryAccept());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace zq::test
