/*
 * Tests reading templates, pictures and help pages from a resource library, first against a small
 * one built on the spot and then against the one built into the program. The fixture writes source
 * files, lists them in a qrc file and has rcc turn that into a binary library, which the tests of
 * the suite then share. The help tests replace the function that opens pages with one that records
 * the URLs, so no browser starts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/comm/HelpViewer.h"
#include "framework/comm/ResourceLibrary.h"

using namespace zq;

namespace {

// A small library built with rcc, so the tests know exactly what it holds.
class ResourceLibraryTest : public ::testing::Test
{
protected:
    // Runs once before the suite's tests. A failed ASSERT only leaves this function early, so
    // library may then name a file that was never made.
    static void SetUpTestSuite()
    {
        // Held by pointer so that the folder can be removed in TearDownTestSuite instead of at
        // program exit.
        dir = new QTemporaryDir;
        const QMap<QString, QByteArray> files = {
            {QStringLiteral("html/Ware.htm"), QStringLiteral("<p>配件 %s</p>").toUtf8()},
            {QStringLiteral("images/FOLDER.BMP"), QByteArray("BM\x01\x02", 4)},
            {QStringLiteral("images/RefOrganELEMENT.BMP"), QByteArray("BM\x03", 3)},
            {QStringLiteral("help/index.htm"), QStringLiteral("<h2>帮助</h2>").toUtf8()},
            {QStringLiteral("help/topics/7.htm"), QByteArray("<p>seven</p>")},
        };
        QString qrc = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\"><qresource prefix=\"/\">");
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = dir->filePath(QStringLiteral("src/") + it.key());
            // Opening a file for writing does not create its folders, so html, images, help and
            // help/topics are made first.
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(it.value());
            // The alias is the name inside the library, such as html/Ware.htm; the element's text
            // is where the file lies on disk. Without the alias the temporary path would become
            // part of the name.
            qrc += QStringLiteral("<file alias=\"%1\">%2</file>").arg(it.key(), path);
        }
        qrc += QStringLiteral("</qresource></RCC>");
        QFile q(dir->filePath(QStringLiteral("lib.qrc")));
        ASSERT_TRUE(q.open(QIODevice::WriteOnly));
        q.write(qrc.toUtf8());
        // Must be closed before rcc starts, or part of the list might still be in the buffer. The
        // files above are closed as each f leaves its scope.
        q.close();
        library = dir->filePath(QStringLiteral("kestromaui.rcc"));
        const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
        // Waits for rcc to end and answers its exit code; a program that cannot be started or
        // crashes gives a negative number, so 0 covers all three.
        ASSERT_EQ(
            QProcess::execute(rcc, {QStringLiteral("--binary"), QStringLiteral("-o"), library, q.fileName()}),
            0);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // Shared by the suite's tests, which must therefore leave the library as it is and do anything
    // destructive on a copy.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString library;
};

TEST_F(ResourceLibraryTest, Templates)
{
    QString text;
    EXPECT_EQ(LoadHtmlResource(library, QStringLiteral("Ware.htm"), text), S_OK);
    EXPECT_EQ(text, QStringLiteral("<p>配件 %s</p>"));
    // Emptied so that the second load has to fill it and cannot pass on the text left by the
    // first.
    text.clear();
    EXPECT_EQ(LoadHtmlResource(library, QStringLiteral("WARE.HTM"), text), S_OK); // names without case
    EXPECT_EQ(text, QStringLiteral("<p>配件 %s</p>"));

    // A template the library lacks is an error; the text stays as it was.
    text = QStringLiteral("kept");
    EXPECT_EQ(LoadHtmlResource(library, QStringLiteral("Customer.htm"), text), E_FAIL);
    // This page does exist in the library, under help, so the error shows that a name may not
    // climb out of the html folder.
    EXPECT_EQ(LoadHtmlResource(library, QStringLiteral("../help/index.htm"), text), E_FAIL);
    EXPECT_EQ(LoadHtmlResource(library, QString(), text), E_FAIL);
    EXPECT_EQ(text, QStringLiteral("kept"));

    // No library (or a file that is none): no error, and nothing read.
    EXPECT_EQ(LoadHtmlResource(dir->filePath(QStringLiteral("absent.rcc")), QStringLiteral("Ware.htm"), text),
              S_OK);
    // The file exists but is the XML list, not a binary library, and counts as no library at all.
    EXPECT_EQ(LoadHtmlResource(dir->filePath(QStringLiteral("lib.qrc")), QStringLiteral("Ware.htm"), text),
              S_OK);
    EXPECT_EQ(text, QStringLiteral("kept"));

    // The library is read afresh each time: a removed library yields nothing.
    const QString copy = dir->filePath(QStringLiteral("copy.rcc"));
    // Works on a copy, because removing the shared library would break the tests that follow.
    ASSERT_TRUE(QFile::copy(library, copy));
    text.clear();
    EXPECT_EQ(LoadHtmlResource(copy, QStringLiteral("Ware.htm"), text), S_OK);
    EXPECT_FALSE(text.isEmpty());
    ASSERT_TRUE(QFile::remove(copy));
    // Without this the text of the first read would still be there and hide that nothing was read.
    text.clear();
    EXPECT_EQ(LoadHtmlResource(copy, QStringLiteral("Ware.htm"), text), S_OK);
    EXPECT_TRUE(text.isEmpty());
}

// Picture URLs name the library by its dll or rcc name, in either case of letters, and are looked
// up under images. An empty array means that nothing may be read: an unknown picture, another
// library, another scheme, no name, or a path leaving images, written plainly or with %2E for the
// dots.
TEST_F(ResourceLibraryTest, PictureUrls)
{
    const struct
    {
        const char *url;
        QByteArray bytes;
    } cases[] = {
        {"res://kestromaui.dll/FOLDER.BMP", QByteArray("BM\x01\x02", 4)},
        {"res://KESTROMAUI.DLL/folder.bmp", QByteArray("BM\x01\x02", 4)},
        {"res://kestromaui.rcc/RefOrganELEMENT.BMP", QByteArray("BM\x03", 3)},
        {"res://kestromaui.dll/NONE.BMP", {}},
        {"res://other.dll/FOLDER.BMP", {}},
        {"http://kestromaui.dll/FOLDER.BMP", {}},
        {"res://kestromaui.dll/../html/Ware.htm", {}},
        {"res://kestromaui.dll/%2E%2E/html/Ware.htm", {}},
        {"res://kestromaui.dll/", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoadResourceLibraryUrl(QUrl(QString::fromLatin1(c.url)), library), c.bytes) << c.url;
    EXPECT_TRUE(LoadResourceLibraryUrl(QUrl(QStringLiteral("res://kestromaui.dll/FOLDER.BMP")),
                                       dir->filePath(QStringLiteral("absent.rcc")))
                    .isEmpty());
}

TEST_F(ResourceLibraryTest, HelpViewerOpensShippedPages)
{
    QList<QUrl> opened;
    // The opener is set for the class, not for one viewer, and its true tells the viewer that the
    // page was opened.
    THtmlHelpViewer::SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    {
        THtmlHelpViewer viewer(library);
        EXPECT_EQ(viewer.GetHelpStrings(QStringLiteral("入库")), QStringList{QStringLiteral(": 入库")});

        ASSERT_TRUE(viewer.ShowTableOfContents());
        ASSERT_EQ(opened.size(), 1);
        // The page is stored in the library, yet the opener receives a local file. It is read here
        // while the viewer still exists, and its content must equal the stored page.
        ASSERT_TRUE(opened[0].isLocalFile());
        QFile page(opened[0].toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(page.readAll()), QStringLiteral("<h2>帮助</h2>"));

        EXPECT_TRUE(viewer.ShowHelp(QStringLiteral("topics/7.htm")));
        EXPECT_TRUE(opened.last().toLocalFile().endsWith(QStringLiteral("topics/7.htm")));
        // Topic names are pages inside the help folder, never paths elsewhere.
        EXPECT_FALSE(viewer.ShowHelp(QStringLiteral("../../etc/passwd")));
        EXPECT_FALSE(viewer.ShowHelp(QStringLiteral("/etc/passwd")));
        EXPECT_FALSE(viewer.ShowHelp(QStringLiteral("missing.htm")));
        // The contents page and topic 7; the three refused names never reached the opener.
        EXPECT_EQ(opened.size(), 2);

        EXPECT_TRUE(viewer.DisplayHelpContext(12)); // no page of its own: the contents
        EXPECT_TRUE(opened.last().toLocalFile().endsWith(QStringLiteral("index.htm")));

        // The library is still in place, so the refusal that follows comes from the shut-down
        // state alone.
        viewer.ShutDown();
        EXPECT_FALSE(viewer.ShowTableOfContents());
    }
    // No help file named: nothing is answered.
    THtmlHelpViewer none;
    EXPECT_FALSE(none.ShowTableOfContents());
    // Contents, topic 7 and context 12. Neither the viewer that was shut down nor the one without
    // a library added to it.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_TRUE(HasHelpPages(library));
    EXPECT_FALSE(HasHelpPages(dir->filePath(QStringLiteral("absent.rcc"))));
    // Removes the recording opener, which refers to the local list opened and must not be called
    // after this test ends.
    THtmlHelpViewer::SetOpener(nullptr);
}

// The library the build makes from resources/ is built into the program: with no file beside the
// program it is what the default path reads; any other path that names no file reads nothing.
TEST(ResourceLibrary, BuiltLibraryLoads)
{
    const QString path = DefaultResourceLibraryPath();
    // A file here would be read in place of the built-in library, and the checks below would then
    // say nothing about the latter.
    ASSERT_FALSE(QFileInfo(path).exists()) << "a library file beside the test: " << path.toStdString();
    TResourceLibrary lib(path);
    ASSERT_TRUE(lib.isLoaded());
    // Same folder but another file name: the built-in library stands in for the default path
    // alone.
    EXPECT_FALSE(
        TResourceLibrary(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("absent.rcc")))
            .isLoaded());
    EXPECT_FALSE(LoadResourceData(QStringLiteral("schema/sqlite.sql")).isEmpty());
    QByteArray version;
    EXPECT_TRUE(lib.read(QStringLiteral("VERSION"), version));
    // Trimmed first, so an entry holding only a line break would not count as a version.
    EXPECT_FALSE(version.trimmed().isEmpty());
    // Entries are named relative to the folder asked for, index.htm and not help/index.htm.
    EXPECT_TRUE(lib.entries(QStringLiteral("help")).contains(QStringLiteral("index.htm")));
    EXPECT_TRUE(HasHelpPages(path));
    EXPECT_EQ(ResourceLibraryFileName(), QStringLiteral("kestromaui.rcc"));
    EXPECT_TRUE(DefaultResourceLibraryPath().endsWith(QStringLiteral("/kestromaui.rcc")));
}

} // namespace
