/*
 * Checks how TOption keeps the program's settings in two ini files, one for the user and one for
 * the machine. Each test points both files at a fresh temporary folder, then writes through
 * TOption and looks at the raw file, or writes the raw file and reads through TOption. That way
 * defaults, key names, the choice of file and the handling of damaged or missing values are all
 * tested against what is really on disk. The redirection is global to the process, so it has to be
 * in place before any settings are opened.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/Option.h"

using namespace zq;

namespace {

// A path in the style of the registry. Its last part, 10, is the group with which all the raw keys
// in these tests begin.
const QString kBase = QStringLiteral("SOFTWARE\\Quendrix\\zq\\10");

// Both settings files live in a fresh temporary folder for each test.
class OptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body, so nothing is written when there is no
        // temporary folder.
        ASSERT_TRUE(dir.isValid());
        // setPath affects only QSettings objects created after it, and it keeps the tests away
        // from the real settings of the account they run under.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
    }
    // The raw files, as another process or an administrator would edit them.
    std::unique_ptr<QSettings> raw(QSettings::Scope scope)
    {
        auto s = std::make_unique<QSettings>(QSettings::IniFormat, scope, "Quendrix", "zq");
        // With fallbacks on, a look into the user's file would also find values of the machine's
        // file, and the check that a value is in one file only would mean nothing.
        s->setFallbacksEnabled(false);
        return s;
    }
    void rawSet(QSettings::Scope scope, const QString &key, const QVariant &v)
    {
        QSettings s(QSettings::IniFormat, scope, "Quendrix", "zq");
        s.setValue(key, v);
        // Written to disk at once, so that the options object finds the value on its next read.
        s.sync();
    }

    // Declared before the options object and therefore destroyed after it, so the folder is still
    // there for as long as opt exists.
    QTemporaryDir dir;
    // Built before SetUp redirects the paths, so the tests rely on TOption opening its files when
    // a setting is used and not in its constructor.
    TOption opt{kBase};
};

TEST_F(OptionTest, NewMachineDefaults)
{
    EXPECT_EQ(opt.GetCurrentPageIndex(), 0);
    // -1 stands for no search page, as 0 is a valid page index.
    EXPECT_EQ(opt.GetCurrentSearchPageIndex(), -1);
    EXPECT_EQ(opt.GetHomePage(), QString());
    EXPECT_EQ(opt.GetLastUserName(), "Administrator");
    EXPECT_TRUE(opt.GetAutoCheckNewVersion());
    EXPECT_TRUE(opt.GetPrintFoot());
    EXPECT_TRUE(opt.GetPrintPageSum());
    EXPECT_EQ(opt.GetPrintStyle(), 0);
    EXPECT_EQ(opt.GetDefaultUNC(), QString());
    EXPECT_EQ(opt.GetDefaultFile(), QString());
    EXPECT_EQ(opt.GetVerifyType(), 0);
    EXPECT_EQ(opt.GetUpdateServer(), QLatin1String(DefaultUpdateServer));
    EXPECT_TRUE(opt.GetRecentAccountBookList().isEmpty());

    // The variables start with values that are no defaults, so a failed read that wrote to them
    // anyway would show. The same goes for the margins, the layout text and the hold value below.
    bool isMax = true;
    QRect bounds(1, 2, 3, 4);
    EXPECT_FALSE(opt.ReadWindowPosition(isMax, bounds));
    EXPECT_TRUE(isMax);
    EXPECT_EQ(bounds, QRect(1, 2, 3, 4));
    QMargins m(7, 7, 7, 7);
    EXPECT_FALSE(opt.ReadPrintMargins(m));
    QString text = "keep";
    EXPECT_FALSE(opt.ReadColumnLayout("TWareCollection", text));
    EXPECT_EQ(text, "keep");
    int hold = 5;
    EXPECT_FALSE(opt.ReadHoldParam("TFmWare", hold));
    EXPECT_EQ(hold, 5);
    QString prefix;
    int style = 0;
    EXPECT_FALSE(opt.ReadAutoSNRule("TWareElement", prefix, style));
    EXPECT_EQ(opt.ReadPrintTitle("TMoveWareElement"), QString());
}

// Each setting round-trips and lands in its hive, section and value name.
TEST_F(OptionTest, RoundTripsInTheirHives)
{
    // Each case names the setter, the getter, the value, the file it belongs in and the exact key
    // in that file.
    struct Case
    {
        std::function<void()> write;
        std::function<QVariant()> read;
        QVariant expected;
        QSettings::Scope scope;
        const char *rawKey;
    };
    const Case cases[] = {
        {[&] { opt.SetCurrentPageIndex(3); }, [&] { return opt.GetCurrentPageIndex(); }, 3,
         QSettings::UserScope, "10/Desktop/CurrentPageIndex"},
        {[&] { opt.SetCurrentSearchPageIndex(2); }, [&] { return opt.GetCurrentSearchPageIndex(); }, 2,
         QSettings::UserScope, "10/Desktop/CurrentSearchPageIndex"},
        {[&] { opt.SetHomePage("{A}.folders[{B}]"); }, [&] { return opt.GetHomePage(); }, "{A}.folders[{B}]",
         QSettings::UserScope, "10/Desktop/Homepage"},
        {[&] { opt.SetLastUserName("张三"); }, [&] { return opt.GetLastUserName(); }, "张三",
         QSettings::UserScope, "10/Login/UserName"},
        {[&] { opt.SetDefaultUNC("SRV:db1|za10Data"); }, [&] { return opt.GetDefaultUNC(); },
         "SRV:db1|za10Data", QSettings::UserScope, "10/Service/defaultUNC"},
        {[&] { opt.SetUpdateServer("up.local"); }, [&] { return opt.GetUpdateServer(); }, "up.local",
         QSettings::SystemScope, "10/Update/Server"},
        {[&] { opt.SetAutoCheckNewVersion(false); }, [&] { return opt.GetAutoCheckNewVersion(); }, false,
         QSettings::SystemScope, "10/Update/IsAutoCheckNewVersion"},
        {[&] { opt.SetPrintFoot(false); }, [&] { return opt.GetPrintFoot(); }, false, QSettings::SystemScope,
         "10/PrintOption/PrintFoot"},
        {[&] { opt.SetPrintPageSum(false); }, [&] { return opt.GetPrintPageSum(); }, false,
         QSettings::SystemScope, "10/PrintOption/PrintPageSum"},
        {[&] { opt.SetPrintStyle(1); }, [&] { return opt.GetPrintStyle(); }, 1, QSettings::SystemScope,
         "10/PrintOption/Style"},
        {[&] { opt.WriteHoldParam("TFmWare", 0x15); },
         [&] {
             // A failed read gives an empty QVariant, which differs from 0x15, so it cannot pass
             // for a stored number.
             int v = 0;
             return opt.ReadHoldParam("TFmWare", v) ? QVariant(v) : QVariant();
         },
         0x15, QSettings::UserScope, "10/HoldParam/TFmWare"},
        {[&] { opt.WriteColumnLayout("TWareCollection", "<A>1</A>\r\n<B>2</B>"); },
         [&] {
             // The text has two lines, so the line break must survive the ini format as well.
             QString t;
             return opt.ReadColumnLayout("TWareCollection", t) ? QVariant(t) : QVariant();
         },
         "<A>1</A>\r\n<B>2</B>", QSettings::UserScope, "10/ColumnOption/TWareCollection"},
        {[&] { opt.WritePrintTitle("TMoveWareElement", "调拨单"); },
         [&] { return opt.ReadPrintTitle("TMoveWareElement"); }, "调拨单", QSettings::UserScope,
         "10/PrintTitle/TMoveWareElement"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rawKey);
        c.write();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_TRUE(raw(c.scope)->contains(c.rawKey));
        // The value must be absent from the other file, as a setting written to both would still
        // read back correctly.
        auto other = raw(c.scope == QSettings::UserScope ? QSettings::SystemScope : QSettings::UserScope);
        EXPECT_FALSE(other->contains(c.rawKey));
    }
}

TEST_F(OptionTest, ValueAndSectionNamesIgnoreCase)
{
    // Written as "Homepage", read as "HomePage": one value.
    opt.SetHomePage("first");
    opt.SetHomePage("second");
    EXPECT_EQ(opt.GetHomePage(), "second");
    // The complete list of keys is compared, so a second spelling of the key stored beside the
    // first would be found.
    EXPECT_EQ(raw(QSettings::UserScope)->allKeys(), QStringList{"10/Desktop/Homepage"});

    // Values and sections stored by another spelling are found and overwritten in place.
    rawSet(QSettings::UserScope, "10/DESKTOP/currentpageindex", 4);
    rawSet(QSettings::UserScope, "10/service/DEFAULTUNC", "JET4:/x.db");
    // The file now has a Desktop and a DESKTOP section, and the value is only in the second one.
    EXPECT_EQ(opt.GetCurrentPageIndex(), 4);
    EXPECT_EQ(opt.GetDefaultUNC(), "JET4:/x.db");
    opt.SetCurrentPageIndex(6);
    EXPECT_EQ(opt.GetCurrentPageIndex(), 6);
    // Read by the old spelling: had the setter created a new key, the old one would still hold 4.
    EXPECT_EQ(raw(QSettings::UserScope)->value("10/DESKTOP/currentpageindex").toInt(), 6);
}

TEST_F(OptionTest, WindowPosition)
{
    // The arguments are the four edges, not a size: 810 less 10 is a width of 800, and 620 less 20
    // is a height of 600.
    ASSERT_TRUE(opt.WriteWindowPosition(true, 10, 20, 810, 620));
    bool isMax = false;
    QRect bounds;
    ASSERT_TRUE(opt.ReadWindowPosition(isMax, bounds));
    EXPECT_TRUE(isMax);
    EXPECT_EQ(bounds, QRect(10, 20, 800, 600));

    // Only the values present are read; the others keep the caller's.
    auto s = raw(QSettings::UserScope);
    s->remove("10/Postion/IsMax");
    s->remove("10/Postion/Right");
    // The removals must reach the file before the options object reads it.
    s->sync();
    isMax = false;
    bounds = QRect(0, 0, 100, 100);
    ASSERT_TRUE(opt.ReadWindowPosition(isMax, bounds));
    EXPECT_FALSE(isMax);
    EXPECT_EQ(bounds.left(), 10);
    EXPECT_EQ(bounds.top(), 20);
    // The right edge is the caller's 100 and the left edge the stored 10, which makes the width
    // 90. The edge is worked out as x plus width because QRect::right() is one less.
    EXPECT_EQ(bounds.x() + bounds.width(), 100);
    EXPECT_EQ(bounds.y() + bounds.height(), 620);
}

TEST_F(OptionTest, PrintMarginsAndAutoSNRule)
{
    rawSet(QSettings::UserScope, "10/PrintOption/MarginMM/Left", 12);
    rawSet(QSettings::UserScope, "10/PrintOption/MarginMM/Bottom", 9);
    QMargins m(15, 15, 15, 15);
    ASSERT_TRUE(opt.ReadPrintMargins(m));
    // QMargins takes left, top, right, bottom. Left and bottom are stored, while the other two
    // keep the caller's 15.
    EXPECT_EQ(m, QMargins(12, 15, 15, 9));

    opt.WriteAutoSNRule("TWareElement", "PJ", 2);
    QString prefix;
    int style = 0;
    ASSERT_TRUE(opt.ReadAutoSNRule("TWareElement", prefix, style));
    EXPECT_EQ(prefix, "PJ");
    EXPECT_EQ(style, 2);
    // The rule is a section of its own under the class name, with a value for each part, so a
    // class without that section has no rule.
    EXPECT_TRUE(raw(QSettings::UserScope)->contains("10/AutoSNRule/TWareElement/SNPre"));
    EXPECT_FALSE(opt.ReadAutoSNRule("TCustomerElement", prefix, style));
}

TEST_F(OptionTest, DeletedColumnLayoutReadsAsNotFound)
{
    opt.WriteColumnLayout("TWareCollection", "<A>1</A>");
    opt.WriteColumnLayout("TCustomerCollection", "<B>1</B>");
    // Deleted by another spelling of the name, which must hit the same layout and leave the
    // customers' layout alone.
    opt.DeleteColumnLayout("twarecollection");
    QString text;
    EXPECT_FALSE(opt.ReadColumnLayout("TWareCollection", text));
    EXPECT_TRUE(opt.ReadColumnLayout("TCustomerCollection", text));
    opt.DeleteColumnLayout("NeverStored"); // harmless
}

TEST_F(OptionTest, DefaultFileFromMachineOnlyWithoutUserServiceKey)
{
    rawSet(QSettings::SystemScope, "10/Service/defaultfile", "/srv/books/demo.mdb");
    EXPECT_EQ(opt.GetDefaultFile(), "/srv/books/demo.mdb");
    // Any value in the user's Service section is enough to hide the machine's default file, even
    // one that has nothing to do with files. The file then reads as empty until the user has one
    // of his own.
    rawSet(QSettings::UserScope, "10/Service/VerfyType", 1);
    EXPECT_EQ(opt.GetDefaultFile(), QString());
    EXPECT_EQ(opt.GetVerifyType(), 1);
    rawSet(QSettings::UserScope, "10/Service/defaultfile", "/home/a/mine.mdb");
    EXPECT_EQ(opt.GetDefaultFile(), "/home/a/mine.mdb");
}

TEST_F(OptionTest, RecentList)
{
    // Reading splits at CR LF, CR or LF.
    rawSet(QSettings::SystemScope, "10/AccountBook/UNC",
           "JET4:/a.mdb\r\nJET4:/B.mdb\rSRV:s|d\nJET4:/c.mdb\r\n");
    // The break at the end of the text does not produce an empty fifth entry.
    EXPECT_EQ(opt.GetRecentAccountBookList(),
              QStringList({"JET4:/a.mdb", "JET4:/B.mdb", "SRV:s|d", "JET4:/c.mdb"}));

    // A case variant of the second line moves to the front in the new spelling.
    opt.AddRecentAccountBook("jet4:/b.MDB");
    EXPECT_EQ(opt.GetRecentAccountBookList(),
              QStringList({"jet4:/b.MDB", "JET4:/a.mdb", "SRV:s|d", "JET4:/c.mdb"}));
    // Adding writes the whole list back with CR LF after every line, whatever breaks it had
    // before.
    EXPECT_EQ(raw(QSettings::SystemScope)->value("10/AccountBook/UNC").toString(),
              "jet4:/b.MDB\r\nJET4:/a.mdb\r\nSRV:s|d\r\nJET4:/c.mdb\r\n");

    opt.AddRecentAccountBook("JET4:/new.mdb");
    EXPECT_EQ(opt.GetRecentAccountBookList().first(), "JET4:/new.mdb");
    // The four books from before and the new one; nothing drops out of the list.
    EXPECT_EQ(opt.GetRecentAccountBookList().size(), 5);

    const QStringList before = opt.GetRecentAccountBookList();
    opt.RemoveRecentAccountBook("JET4:/missing.mdb");
    EXPECT_EQ(opt.GetRecentAccountBookList(), before);
    // Removing ignores case just as adding does, while removing an unknown book changes nothing.
    opt.RemoveRecentAccountBook("srv:S|D");
    EXPECT_EQ(opt.GetRecentAccountBookList(),
              QStringList({"JET4:/new.mdb", "jet4:/b.MDB", "JET4:/a.mdb", "JET4:/c.mdb"}));
}

TEST_F(OptionTest, MachineSettingsOfAUserWhoCannotWriteTheSystemFilePersistInTheUsersFolder)
{
    // The machine file's folder sits below a plain file, so it can never be written, as for
    // every normal user.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder cannot be created below a plain file, so every write to the machine's file fails
    // from here on, even if the test runs with full rights.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("blocker/system"));

    opt.SetUpdateServer("up.local");
    opt.SetPrintStyle(1);
    opt.AddRecentAccountBook("JET4:/a.mdb");
    // A new options object, as at the next start.
    TOption again{kBase};
    // Read through a new object, so the value must come from disk and not from the memory of the
    // one that wrote it.
    EXPECT_EQ(again.GetUpdateServer(), QStringLiteral("up.local"));
    EXPECT_EQ(again.GetPrintStyle(), 1);
    EXPECT_EQ(again.GetRecentAccountBookList(), QStringList{QStringLiteral("JET4:/a.mdb")});
    again.RemoveRecentAccountBook("JET4:/a.mdb");
    // The removal must persist too, so yet another object looks at the list.
    EXPECT_TRUE(TOption(kBase).GetRecentAccountBookList().isEmpty());
    // The user's own values are unaffected.
    opt.SetCurrentPageIndex(2);
    EXPECT_EQ(opt.GetCurrentPageIndex(), 2);

    // With the administrator's file readable again, the user's own machine values come first.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
    // Both files now have an update server, up.local in the user's folder and admin.local in the
    // machine's, and the first one wins.
    rawSet(QSettings::SystemScope, "10/Update/Server", "admin.local");
    EXPECT_EQ(TOption(kBase).GetUpdateServer(), QStringLiteral("up.local"));
}

TEST_F(OptionTest, ValueOfAnotherTypeReadsAsDefault)
{
    rawSet(QSettings::UserScope, "10/Desktop/CurrentSearchPageIndex", "abc");
    rawSet(QSettings::SystemScope, "10/PrintOption/PrintFoot", "maybe");
    // A plain conversion of "abc" would give 0, a valid page; the default of -1 shows that the
    // text was rejected.
    EXPECT_EQ(opt.GetCurrentSearchPageIndex(), -1);
    EXPECT_TRUE(opt.GetPrintFoot());
    // A proper false is still accepted, so it is the unreadable text and not the stored type as
    // such that leads to the default.
    rawSet(QSettings::SystemScope, "10/PrintOption/PrintFoot", "false");
    EXPECT_FALSE(opt.GetPrintFoot());
}

} // namespace
