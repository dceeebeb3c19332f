// Main of the test programs that show windows: an offscreen Qt application, then GoogleTest.
#include <cstdio>

#include <QApplication>
#include <gtest/gtest.h>

#include "forms/FormsInstall.h"
#include "framework/components/PrintOptionFrames.h"
#include "money/VoucherManagerInstall.h"

namespace {

// Every test starts with the forms handed to the engine as the program has them, whatever hook
// the test before replaced or cleared.
class TFormsEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { zq::InstallForms(); }
};

// A question or notice of the engine that no command ran in a conversation is a fault of the
// window code that called it, even though the program still shows it.
QtMessageHandler previousHandler = nullptr;

void failUnaskedQuestions(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtCriticalMsg && context.category && qstrcmp(context.category, "zq.conversation") == 0)
        ADD_FAILURE() << text.toStdString();
    if (previousHandler)
        previousHandler(type, context, text);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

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
    previousHandler = qInstallMessageHandler(failUnaskedQuestions);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFormsEachTest);
    return RUN_ALL_TESTS();
}
