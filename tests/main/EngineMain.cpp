// Main of the test programs of the engine (books, records, documents and their life cycle): a
// QGuiApplication on the minimal platform, which needs no display and draws nothing, with the
// machine's fonts so that measured and printed text is as in the program. No widget can be made
// here (a QWidget needs a QApplication), so a question the engine would put in a window fails
// the run instead of passing unseen. The framework's own programs are built without
// ZQ_TEST_DOCUMENT_KINDS: the kinds live in the layers above the framework.
#include <QGuiApplication>
#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
