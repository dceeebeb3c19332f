// Main of the test programs that show windows: an offscreen Qt application, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

#include "FaultLog.h"
#include "forms/FormsInstall.h"
#include "widgets/PrintOptionFrames.h"
#include "money/VoucherManagerInstall.h"

namespace {

// Every test starts with the forms handed to the engine as the program has them, whatever hook
// the test before replaced or cleared.
class TFormsEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { zq::InstallForms(); }
};

} // namespace

int main(int argc, char **argv)
{
    // A run may give the offscreen platform a screen of its own size (offscreen:configfile=...).
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As in the program: what every layer knows of the document kinds is there from the start.
    zq::InstallDocumentKinds();
    // As in the program: the print operations offer their options frames beside the preview.
    zq::InstallPrintOptionFrames();
    zq::InstallForms();
    // A question or notice of the engine that no command ran in a conversation is a fault of the
    // window code that called it, even though the program still shows it; a column a record does
    // not have, named by data, is a fault too.
    zq::test::FailTestsOnFaultLogs({"zq.conversation", "zq.column"});
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFormsEachTest);
    return RUN_ALL_TESTS();
}
