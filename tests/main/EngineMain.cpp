// Main of the test programs of the engine (books, records, documents and their life cycle): a
// QGuiApplication on the minimal platform, which needs no display and draws nothing, with the
// machine's fonts so that measured and printed text is as in the program. No widget can be made
// here (a QWidget needs a QApplication); what the engine asks or says is answered by the test's
// scripted program object. The framework's own programs are built without
// ZQ_TEST_DOCUMENT_KINDS: the kinds live in the layers above the framework.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "FaultLog.h"

#include "framework/comm/AccountBookHost.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/GlobalProgram.h"
#ifdef ZQ_TEST_DOCUMENT_KINDS
#include "money/VoucherManagerInstall.h"
#endif

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "minimal:fontconfig");
    QGuiApplication app(argc, argv);
#ifdef ZQ_TEST_DOCUMENT_KINDS
    // As in the program: what every layer knows of the document kinds is there from the start.
    zq::InstallDocumentKinds();
#endif
    // A test that calls an operation directly answers its questions through the program object
    // it scripts, as they come; tests of the rounds run conversations of their own.
    zq::TConversation scripted;
    // A book test without a program object records the book's messages on its host; a question
    // that wants a value goes to the program's dialog answerer.
    scripted.AnswerAtOnce([](zq::TUserMessage &m) {
        if (m.Kind != zq::TUserQuestionKind::Button)
            return zq::AnswerByProgramScript(m);
        return zq::GlobalProgram ? zq::GlobalProgram->MessageBox(m.Text, m.Caption, m.Flags)
                                 : zq::AccountBookHost().MessageBox(m.Text, m.Caption, m.Flags);
    });
    zq::TConversationScope scope(&scripted);
    // A column a record does not have, named by data, is a fault the program only logs.
    zq::test::FailTestsOnFaultLogs({"zq.column"});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
