// Users of a product book: login and logout, the upgrade of older stored passwords, the users
// folder, the user operations and their guards.
#include "support/UserBook.h"

#include <QAction>
#include <QPasswordDigestor>
#include <QScopeGuard>

#include "accountbook/AccountCollection.h"
#include "accountbook/AccountElementOP.h"
#include "accountbook/AuthoritySet.h"
#include "accountbook/PasswordHash.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/Digest.h"

namespace zq::test {
namespace {

// Builds one entry of a user's rights text. The guid is both the opening and the closing tag, and
// the value is a decimal bit mask: "5" is binary 101 and grants bits 0 and 2.
QString usersTagged(const Guid &id, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(id.toString(), value);
}

// The login name of the built-in administrator. A login with it returns the row whose ID is
// GUID_AdministratorAccount, and a new book gives that row an empty password.
const QString Admin = QStringLiteral("Administrator");

// A user form that accepts what it is shown and writes fixed values back.
class FakeEditor : public TInterfacedObject, public IEditDialog
{
    ZQ_INTERFACES(TInterfacedObject, IEditDialog)
public:
    HResult LoadFromElement(IInterface *element) override
    {
        // Keeps a reference to the element last shown, so it stays alive as long as the editor
        // does.
        loaded = query<IAccountElement>(element);
        return S_OK;
    }
    HResult SaveToElement(IInterface *element) override
    {
        Ref<IAccountElement> user = query<IAccountElement>(element);
        // The fixed values go straight into the fields, so the element must really be a
        // TAccountElement. All four fields are overwritten on each save, including the name and
        // password; whether they reach the row is up to the save that follows.
        auto *e = static_cast<TAccountElement *>(user.get());
        e->UserName = userName;
        e->NikeName = nikeName;
        e->Password = password;
        e->AuthorityXML = rights;
        return S_OK;
    }
    // The comma operator counts the call first and then returns result, so a test can check how
    // often the form was shown. Since the count rises only here, a subclass that looks at it
    // before calling this method sees the number of earlier shows.
    int ShowForEdit() override { return edits++, result; }
    int ShowForNew() override { return news++, result; }

    Ref<IAccountElement> loaded;
    QString userName, nikeName, password, rights;
    int result = erSaved;
    int edits = 0, news = 0;
};

// Lists the captions of an element's context menu in menu order, without separators. A disabled
// item gets " (off)" appended, so a single list comparison checks order, visibility and enabled
// state together. With visibleOnly false the hidden items are listed too. The element must answer
// IContextMenuAble.
QStringList menuTexts(IInterface *element, bool visibleOnly)
{
    TMenuItemDynArray items;
    query<IContextMenuAble>(element)->GetMenuItems(items, GUID_NULL, {});
    QStringList texts;
    for (const TMenuItem &a : items) {
        if (!a.Separator && (!visibleOnly || a.Visible))
            texts.append(a.Caption + (a.Enabled ? QString() : QStringLiteral(" (off)")));
    }
    return texts;
}

} // namespace

// Hashes stored by any earlier build (Qt's key derivation) keep matching the derivation the login
// uses now, whatever the password's length or script and the stored work factor; a wrong
// password still fails.
TEST(PasswordHashTest, StoredHashesOfEveryWorkFactorMatchTheirPasswordOnly)
{
    // 70 characters of three UTF-8 bytes each plus one make 211 bytes. That is more than the
    // 64-byte block of SHA-256, so HMAC hashes the key before using it, a path the short passwords
    // do not take.
    const QString longText = QString(70, QChar(u'密')) + QStringLiteral("x"); // past the hash's block
    const struct
    {
        QString password;
        int iterations;
    } cases[] = {{QString(), 1},
                 {QStringLiteral("secret"), 1000},
                 {QStringLiteral("口令 ü"), 20000},
                 {longText, 2},
                 {QStringLiteral("a"), 4999}};
    // Each stored text is put together here from Qt's own derivation instead of HashPassword, so
    // the check compares two separate computations. If both sides came from the same function, a
    // mistake in it would go unnoticed.
    for (const auto &c : cases) {
        const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha256, c.password.toUtf8(), salt, c.iterations, 32);
        // The stored form has four fields separated by "$": scheme, iteration count, salt and key,
        // the last two in Base64. The Base64 alphabet has no "$", so splitting on it cannot cut a
        // field in two.
        const QString stored =
            QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                .arg(c.iterations)
                .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(VerifyPassword(c.password, stored, LegacyPassword::Plain), PasswordMatch::Match);
        // One more character must be enough to fail. This also covers the empty password, where
        // "!" is tried against the hash of an empty text.
        EXPECT_EQ(VerifyPassword(c.password + QStringLiteral("!"), stored, LegacyPassword::Plain),
                  PasswordMatch::NoMatch);
    }
    // A new hash is one the earlier derivation reads back.
    const QStringList parts = HashPassword(QStringLiteral("口令")).split(QLatin1Char('$'));
    // The fields are indexed below, so a wrong count has to stop the test here. Salt and iteration
    // count are taken from the text itself, which means the check holds whatever work factor
    // HashPassword uses.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()),
              QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QStringLiteral("口令").toUtf8(),
                                                 QByteArray::fromBase64(parts[2].toLatin1()),
                                                 parts[1].toInt(), 32));
}

TEST_P(UserBookTest, HasRightDeniesWhatTheRightsDoNotGrantAndAllowsTheAdministratorEverything)
{
    Ref<TAccountElement> user = NewAccountElement(&book(), true);
    user->SetID(Guid::create());
    // The masks are 5, bits 0 and 2, for the users right and 8, bit 3, for the module right. The
    // table below follows from these two numbers.
    user->LoadAuthorityXml(usersTagged(GUID_AllAccount, "5") + usersTagged(GUID_ModuleWare, "8"));

    struct Case
    {
        Guid right;
        int bit;
        bool granted;
    };
    // Besides bits that are set and clear, the table covers bit numbers that cannot be in the
    // mask: -1 and 40 are denied, not wrapped round to some other bit. A right missing from the
    // text and the null guid are denied as well.
    const Case cases[] = {
        {GUID_AllAccount, 0, true},   {GUID_AllAccount, 1, false}, {GUID_AllAccount, 2, true},
        {GUID_AllAccount, -1, false}, {GUID_AllAccount, 5, false}, {GUID_AllAccount, 40, false},
        {GUID_ModuleWare, 3, true},   {GUID_ModuleWare, 4, false}, {Guid::create(), 0, false},
        {GUID_NULL, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(user->HasRight(c.right, c.bit), c.granted)
            << c.right.toString().toStdString() << " bit " << c.bit;

    // Only the ID changes; the rights text is still the one loaded above. Bit 1 of the users
    // right, denied a moment ago, is now granted, so the administrator is known by ID and not by
    // its mask.
    user->SetID(GUID_AdministratorAccount);
    EXPECT_TRUE(user->HasRight(Guid::create(), 3));
    EXPECT_TRUE(user->HasRight(GUID_AllAccount, 1));
    // A negative bit is refused before the administrator's privilege counts, so -1 can never be
    // used as a right that somebody holds.
    EXPECT_FALSE(user->HasRight(GUID_AllAccount, -1));
}

TEST_P(UserBookTest, AuthorityListRunsFromTheLastItemToTheFirst)
{
    Ref<TAccountElement> user = NewAccountElement(&book(), true);
    Ref<IInterfaceList> list = user->GetAuthorityList();
    // The file book has one right more than the server book, the program right that guards its
    // tools. Both ends of the list are the same on either engine, so the two checks below need no
    // case of their own.
    ASSERT_EQ(list->GetCount(), book().GetSqlEngine() == TSqlEngine::Server ? 22 : 23);
    EXPECT_EQ(query<IAuthorityElement>(list->Get(0))->GetID(), GUID_SmsAuthority);
    EXPECT_EQ(query<IAuthorityElement>(list->Last())->GetID(), GUID_InPriceAuthority);
}

TEST_P(UserBookTest, NewBookAdministratorLogsInWithEmptyPasswordOnceUpgradedToAHash)
{
    const QString iid = lit(GUID_AdministratorAccount);
    // toString() gives an empty text for a NULL column as well as for an empty one, and both
    // compare equal to QString(). The check therefore says that no password is stored, not which
    // of the two forms the row has.
    EXPECT_EQ(value("select PassWrd from Audit where IID=" + iid).toString(), QString());
    // The wrong password is tried while the row still holds its first, unhashed value. The
    // successful login that follows is the one that replaces it.
    EXPECT_FALSE(login(Admin, QStringLiteral("x")));
    Ref<IAccountElement> user = login(Admin, QString());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetID(), GUID_AdministratorAccount);
    EXPECT_EQ(user->GetNikeName(), QStringLiteral("系统管理员"));

    // The older values are gone: the hash in the book's column, nothing in the other one.
    Ref<TAccountElement> e = element(user.get());
    // The column depends on the engine, so it is asked of the element instead of being written out
    // here.
    const QString stored = value("select " + e->PasswordColumn() + " from Audit where IID=" + iid).toString();
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    // One of the two columns now holds the hash, so at least one being NULL means the other was
    // emptied. An older value left there would still reveal the password.
    EXPECT_TRUE(value("select PassWrd from Audit where IID=" + iid).isNull() ||
                value("select MD5PassWrd from Audit where IID=" + iid).isNull());
    // This second login is checked against the hash just written, while the first was checked
    // against the old value. A single space must fail, since a password is not trimmed before it
    // is compared.
    EXPECT_TRUE(login(Admin, QString()));
    EXPECT_FALSE(login(Admin, QStringLiteral(" ")));
}

TEST_P(UserBookTest, NamesCompareWithoutCaseAndPasswordsExactly)
{
    addUser(QStringLiteral("Zhang"), QStringLiteral("Pw-1"));
    EXPECT_TRUE(login(QStringLiteral("zhang"), QStringLiteral("Pw-1")));
    EXPECT_TRUE(login(QStringLiteral("ZHANG"), QStringLiteral("Pw-1")));
    EXPECT_FALSE(login(QStringLiteral("Zhang"), QStringLiteral("pw-1")));
    // The whole text is compared as one name. Were it pasted into the statement, its quote would
    // end the literal and the "or" would match every row.
    EXPECT_FALSE(login(QStringLiteral("Zhang' or '1'='1"), QStringLiteral("Pw-1")));
    EXPECT_FALSE(login(QStringLiteral("Li"), QStringLiteral("Pw-1")));
}

// User names, display names, remarks and passwords that look like SQL are values: saved, edited,
// checked for a taken name, logged in with and changed as typed, and never in a statement's text.
TEST_P(UserBookTest, UserTextsThatLookLikeSqlAreKeptAsTyped)
{
    // Each text aims at a different way of breaking a statement: quotes, a trailing backslash, a
    // comment mark, and "$1", which is also how bound values are numbered. The last one has
    // full-width letters and curly quotes, which must not be folded into their plain forms.
    const QStringList texts{QStringLiteral("O'Brien"),       QStringLiteral("''"),
                            QStringLiteral("a\\b\\"),        QStringLiteral("$1"),
                            QStringLiteral(";--"),           QStringLiteral("x' or '1'='1"),
                            QStringLiteral("ＡＢ１（全）‘’")};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        Ref<TAccountElement> user = addUser(text, text + QStringLiteral("pw"));
        ASSERT_FALSE(user->GetID().isNull());
        EXPECT_EQ(value("select UserName from Audit where IID=" + lit(user->GetID())).toString(), text);
        Ref<IAccountElement> in = login(text, text + QStringLiteral("pw"));
        ASSERT_TRUE(in);
        EXPECT_EQ(in->GetID(), user->GetID());
        // The password is the text with "pw" added, so the bare text has to fail. This shows that
        // the login above did compare the password.
        EXPECT_FALSE(login(text, text));

        // Edited through the guarded update: the stored texts read back as typed.
        // The statement's text is the same whatever was typed.
        user->NikeName = user->Comments = QStringLiteral("plain");
        // The statement built for harmless values is the yardstick. If any typed value were
        // written into the SQL, the second statement would differ from this one.
        const QString plain = user->GetUpdateSQL().Sql;
        user->NikeName = text + QStringLiteral("名");
        user->Comments = text;
        const TBoundStatement update = user->GetUpdateSQL();
        EXPECT_EQ(update.Sql, plain);
        // The remark is set to the bare text while the display name has a suffix, so the bare text
        // must turn up among the bound values exactly as typed.
        EXPECT_TRUE(update.Values.contains(QVariant(text)));
        ASSERT_EQ(user->Operation()->Save(), S_OK);
        // A second element that knows only the ID is filled from the book, so the comparisons
        // below read the stored row and not the values still in memory.
        Ref<TAccountElement> back = NewAccountElement(&book(), true);
        back->SetID(user->GetID());
        ASSERT_EQ(back->Operation()->Synchronize(0, nullptr), S_OK);
        EXPECT_EQ(back->UserName, text);
        EXPECT_EQ(back->NikeName, text + QStringLiteral("名"));
        EXPECT_EQ(back->Comments, text);

        // A new element has no row of its own yet, so the saved user counts as somebody else and
        // the name is taken. With one more quote it is a different name and is free.
        Ref<TAccountElement> other = NewAccountElement(&book(), true);
        EXPECT_TRUE(other->IsUserNameTaken(text));
        EXPECT_FALSE(other->IsUserNameTaken(text + QStringLiteral("'")));

        EXPECT_EQ(back->ChangePassword(text + QStringLiteral("pw"), QStringLiteral("$1'")), S_OK);
        EXPECT_TRUE(login(text, QStringLiteral("$1'")));
    }
}

// A user's name, display name or remark holding a NUL or half a surrogate pair is refused with the
// field named, in Chinese; the stored user keeps what it had, and no new user is stored.
TEST_P(UserBookTest, AUserTextThatCannotBeStoredAsTypedIsRefusedNamingTheField)
{
    Ref<TAccountElement> stored = addUser(QStringLiteral("王五"), QStringLiteral("pw"));
    const auto users = [&] { return value(QStringLiteral("select count(*) from Audit")).toInt(); };
    const int before = users();
    // The NUL stands at index 1 and the message counts from 1, so it reports character 2. In the
    // next text the lone low surrogate comes first and is reported as character 1.
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    const QString low = QChar(0xDC00) + QStringLiteral("张");
    const struct
    {
        const char *what;
        // Puts the bad text into one field and leaves the others valid, so the field named in the
        // message can only be the one that was set.
        std::function<void(TAccountElement &)> set;
        QString reason;
    } cases[] = {
        {"NUL in the name", [&](TAccountElement &u) { u.UserName = nul; },
         QStringLiteral("用户名的第 2 个字符是空字符(NUL),不能保存")},
        {"low half in the display name", [&](TAccountElement &u) { u.NikeName = low; },
         QStringLiteral("使用者姓名的第 1 个字符是不完整的字符(半个代理对),不能保存")},
        {"NUL in the remark", [&](TAccountElement &u) { u.Comments = nul; },
         QStringLiteral("备注的第 2 个字符是空字符(NUL),不能保存")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways of saving are tried, the insert of a new user and the update of a stored one,
        // because the check has to stand in front of each.
        for (const bool isNew : {true, false}) {
            Ref<TAccountElement> user = NewAccountElement(&book(), true);
            if (isNew) {
                // A valid name, so that the display name and remark cases cannot be refused for an
                // empty name. The name case overwrites it.
                user->UserName = QStringLiteral("新用户");
            } else {
                user->SetID(stored->GetID());
                ASSERT_EQ(user->Operation()->Synchronize(0, nullptr), S_OK);
            }
            c.set(*user);
            // Cleared after the preparation, so that the last message can only come from the Save
            // below.
            host.messages.clear();
            EXPECT_EQ(user->Operation()->Save(), E_FAIL) << (isNew ? "new" : "stored");
            ASSERT_FALSE(host.messages.isEmpty());
            EXPECT_TRUE(host.messages.back().contains(c.reason)) << host.messages.back().toStdString();
            // The message names the character by the letters NUL and must not carry the character
            // itself.
            EXPECT_FALSE(host.messages.back().contains(QChar(0)));
        }
    }
    // Six saves were refused, three of them for new users, and the number of rows is what it was
    // before.
    EXPECT_EQ(users(), before);
    Ref<TAccountElement> back = NewAccountElement(&book(), true);
    back->SetID(stored->GetID());
    ASSERT_EQ(back->Operation()->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(back->NikeName, QStringLiteral("王五姓名"));
    EXPECT_TRUE(back->Comments.isEmpty());
}

// The login dialog's list and the login check agree: a user without a Status is listed and logs
// in, a disabled one is neither.
TEST_P(UserBookTest, TheUsersListedAreTheUsersWhoLogIn)
{
    addUser(QStringLiteral("on"), QStringLiteral("p"));
    // The last two arguments are the mask for the users right and the status; -1 is disabled.
    addUser(QStringLiteral("off"), QStringLiteral("p"), 0, -1);
    Ref<TAccountElement> bare = addUser(QStringLiteral("nostatus"), QStringLiteral("p"));
    // Written by SQL because the row has to hold NULL, which is not the same as the 0 of an active
    // user.
    exec("update Audit set Status=Null where IID=" + lit(bare->GetID()));
    // The names come as one text with a line break between them. They are split so that a whole
    // name is looked up; a search in the joined text would also find a name that is part of
    // another.
    const QStringList listed = book().GetUserNames().split(QStringLiteral("\r\n"));
    const struct
    {
        const char *name;
        bool active;
    } cases[] = {{"on", true}, {"off", false}, {"nostatus", true}};
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(listed.contains(name), c.active) << c.name;
        EXPECT_EQ(static_cast<bool>(login(name, QStringLiteral("p"))), c.active) << c.name;
    }
}

TEST_P(UserBookTest, OlderStoredPasswordsLogInOnceAndAreReplaced)
{
    struct Case
    {
        const char *name;
        QString column;
        QString stored;
        QString password;
        bool accepted;
    };
    const bool server = book().GetSqlEngine() == TSqlEngine::Server;
    // Each engine reads its own column: MD5PassWrd in a server book and PassWrd in a file book.
    const QString own = server ? QStringLiteral("MD5PassWrd") : QStringLiteral("PassWrd");
    const QString other = server ? QStringLiteral("PassWrd") : QStringLiteral("MD5PassWrd");
    // The older form differs too. A server book held the MD5 of the password in GBK bytes, a file
    // book the password itself. MD5 of the UTF-8 bytes would give another value, and the login
    // would fail.
    const QString legacy = server ? MD5GbkText(QStringLiteral("旧密码")) : QStringLiteral("旧密码");
    const Case cases[] = {
        {"older form in the book's column", own, legacy, QStringLiteral("旧密码"), true},
        {"wrong password", own, legacy, QStringLiteral("旧密"), false},
        // The other engine's column is never read by this book.
        {"older form in the other column", other, server ? QStringLiteral("旧密码") : MD5GbkText("旧密码"),
         QStringLiteral("旧密码"), false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Guid id = Guid::create();
        // Each case gets its own name, old1 to old3, so a login cannot find the row of an earlier
        // case.
        const QString name = QStringLiteral("old%1").arg(++n);
        // The column name is part of the SQL and cannot be a bound value, so it goes in through
        // %1, while the values use $1 to $3. The two kinds of placeholder do not disturb each
        // other.
        exec(TBoundStatement{
            QStringLiteral("insert into Audit(IID,UserName,NikeName,%1,AuthorityXML,Comments) "
                           "values ($1,$2,'',$3,'','')")
                .arg(c.column),
            {QVariant::fromValue(id), name, c.stored}});
        Ref<IAccountElement> user = login(name, c.password);
        ASSERT_EQ(bool(user), c.accepted);
        // Read after the login, since it is the login that rewrites the value. When it was
        // accepted the column holds a hash and the same password works again; when it was refused
        // the older value must not have been replaced by a hash.
        const QVariant now = value("select " + own + " from Audit where IID=" + lit(id));
        if (c.accepted) {
            EXPECT_TRUE(IsPasswordHash(now.toString()));
            EXPECT_TRUE(login(name, c.password));
        } else {
            EXPECT_FALSE(IsPasswordHash(now.toString()));
        }
    }
}

TEST_P(UserBookTest, LoginLogoutWriteTheLoginLogAndPublishTheUsersFolderByRights)
{
    const Ref<TAccountElement> plain = addUser(QStringLiteral("plain"), QStringLiteral("p"));
    Ref<IAccountElement> admin = loginSession(Admin, QString());
    ASSERT_TRUE(admin);
    EXPECT_EQ(book().GetLoginUser().get(), admin.get());
    EXPECT_TRUE(book().ResolvePath(GUID_AllAccount.toString()));
    EXPECT_TRUE(book().ResolvePath(QStringLiteral("{F1514A57-A4A9-4F90-949F-5D050C4092D8}")));
    // The session ID is the key of the login's row in the log, which is how the checks below find
    // the row of this login. It is read while the session is still open.
    const QString session = lit(book().GetSessionID());
    EXPECT_EQ(value("select Action from LLoginLog where IID=" + session).toString(),
              QStringLiteral("登陆成功"));
    EXPECT_EQ(value("select UserIID from LLoginLog where IID=" + session).toString(),
              GUID_AdministratorAccount.toString());
    // File books record the program version; server rows leave the column empty.
    const QVariant client = value("select Client from LLoginLog where IID=" + session);
    if (book().GetSqlEngine() == TSqlEngine::File)
        EXPECT_EQ(client.toString(), QStringLiteral("10.0.7"));
    else
        EXPECT_TRUE(client.isNull());
    book().Logout();
    EXPECT_FALSE(book().GetLoginUser());
    // Logging out adds a row of its own instead of changing the login's row. That is why two
    // sessions end up as four rows at the end of the test.
    EXPECT_EQ(value("select count(*) from LLoginLog where Action='注销登录'").toInt(), 1);

    // A user without the users right does not see the users folder.
    ASSERT_TRUE(loginSession(QStringLiteral("plain"), QStringLiteral("p")));
    // The same path resolved for the administrator above. The folder is published according to who
    // is logged in, so a later session must not inherit it.
    EXPECT_FALSE(book().ResolvePath(GUID_AllAccount.toString()));
    book().Logout();
    EXPECT_EQ(value("select count(*) from LLoginLog").toInt(), 4);
}

TEST_P(UserBookTest, AdministratorHoldsEveryRightWhateverItsText)
{
    // With its rights text emptied, nothing but the administrator's ID can grant the rights
    // checked below.
    exec("update Audit set AuthorityXML='' where IID=" + lit(GUID_AdministratorAccount));
    Ref<IAccountElement> admin = login(Admin, QString());
    ASSERT_TRUE(admin);
    Ref<IInterfaceList> rights = admin->GetAuthorityList();
    for (int i = 0; i < rights->GetCount(); ++i)
        EXPECT_TRUE(query<IAuthorityElement>(rights->Get(i))->IsAccessible()) << i;
    EXPECT_TRUE(admin->HasRight(GUID_zqProgramAuthority, 3));
}

TEST_P(UserBookTest, LoggedInUserCarriesTheMasksOfItsText)
{
    // 1 | 4 is 5, so bits 0 and 2 are set and bit 1 is clear. The first three checks read exactly
    // these bits, and the last asks for a right the text does not mention.
    addUser(QStringLiteral("clerk"), QStringLiteral("p"), 1 | 4);
    Ref<IAccountElement> clerk = login(QStringLiteral("clerk"), QStringLiteral("p"));
    ASSERT_TRUE(clerk);
    EXPECT_TRUE(clerk->HasRight(GUID_AllAccount, 0));
    EXPECT_FALSE(clerk->HasRight(GUID_AllAccount, 1));
    EXPECT_TRUE(clerk->HasRight(GUID_AllAccount, 2));
    EXPECT_FALSE(clerk->HasRight(GUID_OutStoreRoomManager, 0));
}

TEST_P(UserBookTest, StoredRowsNeverHoldThePasswordAndListsNeverLoadIt)
{
    Ref<TAccountElement> user = addUser(QStringLiteral("wang"), QStringLiteral("明文"));
    const QString column = user->PasswordColumn();
    const QString stored =
        value("select " + column + " from Audit where IID=" + lit(user->GetID())).toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("明文")));
    // Saving also clears the password typed into the element, so it does not linger in memory once
    // the hash is stored.
    EXPECT_TRUE(user->Password.isEmpty());

    Ref<TAllAccount> folder = make<TAllAccount>();
    folder->SetAccountBook(&book());
    // The row comes through the folder, which is a different way of loading than the element just
    // saved. It must have the name but leave the password empty.
    Ref<TAccountElement> row = folder->FindItem(user->GetID());
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->Password.isEmpty());
    EXPECT_EQ(row->UserName, QStringLiteral("wang"));
}

TEST_P(UserBookTest, UsersFolderListsActiveAndDisabledUsersAndFindsOthersByGuid)
{
    Ref<TAllAccount> folder = make<TAllAccount>();
    folder->SetAccountBook(&book());
    EXPECT_EQ(folder->GetItems()->GetCount(), 1); // the built-in administrator
    EXPECT_EQ(folder->GetHref(),
              QStringLiteral("{F498E725-BCCC-47F0-A4E5-838BD3A4DA21}.folders[{FD00657F-ADA2-4C4F-"
                             "B0F2-7E5BC749AB35}]"));
    EXPECT_EQ(folder->GetNewCaption(), QStringLiteral("新建 账户 (&N)"));

    Ref<TAccountElement> off = addUser(QStringLiteral("off"), QStringLiteral("p"), 0, -1);
    Ref<TAccountElement> odd = addUser(QStringLiteral("odd"), QStringLiteral("p"));
    exec("update Audit set Status=Null where IID=" + lit(odd->GetID()));
    // The list was already read above, when it held one row. Without the refresh the new users
    // would not have to show up.
    folder->Refresh();
    Ref<IInterfaceList> rows = folder->GetItems();
    // The two rows are the administrator and "off". The user whose Status is NULL is left out
    // here, although the login dialog lists it, and can only be reached by its ID further down.
    ASSERT_EQ(rows->GetCount(), 2);
    Ref<IListItemEx> offRow;
    for (int i = 0; i < rows->GetCount(); ++i) {
        Ref<IListItemEx> r = query<IListItemEx>(rows->Get(i));
        if (r->GetColValue(0).toString() == QStringLiteral("off"))
            offRow = r;
    }
    ASSERT_TRUE(offRow);
    if (book().GetSqlEngine() == TSqlEngine::File) {
        EXPECT_EQ(offRow->GetColValue(4).toString(), QStringLiteral("停用"));
        EXPECT_NE(offRow->GetColFlags(0) & 0x20, 0); // grey
        EXPECT_EQ(offRow->GetColumnHidden(2), -1);
    }
    // FindItem goes beyond the listed rows: it finds this user although the list leaves it out. An
    // unknown or null guid gives an empty result, so callers must check it.
    Ref<TAccountElement> found = folder->FindItem(odd->GetID());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->UserName, QStringLiteral("odd"));
    EXPECT_FALSE(folder->FindItem(Guid::create()));
    EXPECT_FALSE(folder->FindItem(GUID_NULL));
}

TEST_P(UserBookTest, ActionsAreOfferedByStatusRightsAndWhoIsProtected)
{
    ASSERT_TRUE(loginSession(Admin, QString()));
    Ref<TAllAccount> folder = make<TAllAccount>();
    folder->SetAccountBook(&book());
    Ref<TAccountElement> admin = folder->FindItem(GUID_AdministratorAccount);
    Ref<TAccountElement> clerk = addUser(QStringLiteral("clerk"), QStringLiteral("p"));
    Ref<TAccountElement> off = addUser(QStringLiteral("off"), QStringLiteral("p"), 0, -1);
    // The cast goes through IAccountElement to name the interface whose IInterface is passed on.
    // The three raw pointers own nothing and are valid only while the references above are held.
    IInterface *a = static_cast<IAccountElement *>(admin.get());
    IInterface *c = static_cast<IAccountElement *>(clerk.get());
    IInterface *o = static_cast<IAccountElement *>(off.get());

    // The built-in administrator (also the one logged in) is edited, never disabled or deleted.
    EXPECT_TRUE(query<IEditable>(a));
    // An action is offered by answering its interface, so an empty query result means it is not
    // available now. The answer follows the user's status and the rights of whoever is logged in,
    // so it must be asked for again when either changes.
    EXPECT_FALSE(query<IHideAble>(a));
    EXPECT_FALSE(query<IDelAble>(a));
    EXPECT_EQ(menuTexts(a, true), (QStringList{"重置用户密码(&P)", "更改用户权限(&M)"}));
    EXPECT_FALSE(query<IResetPassAble>(a));

    EXPECT_TRUE(query<IHideAble>(c));
    EXPECT_TRUE(query<IDelAble>(c));
    EXPECT_FALSE(query<IDisHideAble>(c));

    // A disabled user: enable and delete only.
    EXPECT_FALSE(query<IEditable>(o));
    EXPECT_TRUE(query<IDisHideAble>(o));
    EXPECT_TRUE(query<IDelAble>(o));
    // For a disabled user the password and rights items stay visible but switched off, and the
    // item to enable the user takes its place after them.
    EXPECT_EQ(menuTexts(o, true),
              (QStringList{"重置用户密码(&P) (off)", "更改用户权限(&M) (off)", "启用该用户(&A)"}));

    // Nobody logged in: nothing is available.
    book().Logout();
    // The element is the same one that offered the action above, and its row has not changed. Only
    // the session has ended, so the answer is worked out on each query and not remembered.
    EXPECT_FALSE(query<IHideAble>(c));
    EXPECT_FALSE(query<IEditable>(c));
}

TEST_P(UserBookTest, DeleteDisableAndEnableChangeTheRowAndTheStatusInMemory)
{
    // 31 sets bits 0 to 4, so none of the refusals in this test can come from a missing users
    // right.
    addUser(QStringLiteral("boss"), QStringLiteral("p"), 31);
    ASSERT_TRUE(loginSession(QStringLiteral("boss"), QStringLiteral("p")));
    Ref<TAccountElement> clerk = addUser(QStringLiteral("clerk"), QStringLiteral("p"));
    TSQLAccountElementOP *op = clerk->Operation();

    host.answer = IDCANCEL;
    // A declined question gives S_FALSE, which is not a failure code, and leaves the status as it
    // was. Callers must therefore compare with S_OK to know that something was done.
    EXPECT_EQ(op->Disable(), S_FALSE);
    EXPECT_EQ(clerk->Status, 0);
    host.answer = IDOK;
    EXPECT_EQ(op->Disable(), S_OK);
    EXPECT_EQ(clerk->Status, -1);
    EXPECT_EQ(value("select Status from Audit where IID=" + lit(clerk->GetID())).toInt(), -1);
    EXPECT_EQ(op->Enable(), S_OK);
    EXPECT_EQ(clerk->Status, 0);

    // Someone else disabled the row meanwhile: the guarded statement changes nothing and the
    // outcome is the one asked for.
    exec("update Audit set Status=-1 where IID=" + lit(clerk->GetID()));
    EXPECT_EQ(op->Disable(), S_OK);
    EXPECT_EQ(clerk->Status, -1);

    host.answer = IDNO;
    EXPECT_EQ(op->Delete(false), S_FALSE);
    // The answer is still IDNO and yet the user is deleted, so passing true skips the question.
    EXPECT_EQ(op->Delete(true), S_OK);
    // -2 marks the element as deleted. The row itself is gone from the table, and an element in
    // this state allows no action at all, so a view still holding it cannot work on a missing row.
    EXPECT_EQ(clerk->Status, -2);
    EXPECT_EQ(value("select count(*) from Audit where IID=" + lit(clerk->GetID())).toInt(), 0);
    EXPECT_EQ(clerk->GetAllowedActions(), 0);
}

TEST_P(UserBookTest, TheLoggedInUserAndTheLastUserManagerStay)
{
    // Rights: bit 2 manages users, bit 4 deletes them.
    Ref<TAccountElement> boss = addUser(QStringLiteral("boss"), QStringLiteral("p"), 1 << 4 | 1 << 2);
    Ref<TAccountElement> keeper = addUser(QStringLiteral("keeper"), QStringLiteral("p"), 1 << 2);
    Ref<TAccountElement> deleter = addUser(QStringLiteral("deleter"), QStringLiteral("p"), 1 << 4);
    ASSERT_TRUE(loginSession(QStringLiteral("boss"), QStringLiteral("p")));
    // This is the session's own element, which is what the guard recognises. Skipping the question
    // with true does not skip the guard.
    Ref<TAccountElement> self = element(book().GetLoginUser().get());
    EXPECT_EQ(self->Operation()->Delete(true), S_FALSE);
    EXPECT_EQ(value("select count(*) from Audit where IID=" + lit(boss->GetID())).toInt(), 1);
    book().Logout();

    // An older book without its built-in administrator: keeper is the last one who can manage
    // users once boss is gone.
    exec("delete from Audit where IID=" + lit(GUID_AdministratorAccount));
    // The two rows are removed by SQL to reach this state directly, without the guards under test
    // having a say.
    exec("delete from Audit where IID=" + lit(boss->GetID()));
    // The deleter has bit 4 but not bit 2. It may delete users but does not count as somebody who
    // manages them, so without keeper nobody would be left to do that.
    ASSERT_TRUE(loginSession(QStringLiteral("deleter"), QStringLiteral("p")));
    host.messages.clear();
    EXPECT_EQ(keeper->Operation()->Delete(true), S_FALSE);
    EXPECT_EQ(host.messages.size(), 1);
    EXPECT_EQ(value("select count(*) from Audit where IID=" + lit(keeper->GetID())).toInt(), 1);
    EXPECT_EQ(keeper->Status, 0);
}

TEST_P(UserBookTest, ChangeAndResetPassword)
{
    Ref<TAccountElement> user = addUser(QStringLiteral("li"), QStringLiteral("old"));
    // The old password is checked first. When it is wrong the result is S_FALSE and the stored
    // hash stays, as the login with "old" shows.
    EXPECT_EQ(user->ChangePassword(QStringLiteral("wrong"), QStringLiteral("new")), S_FALSE);
    EXPECT_TRUE(login(QStringLiteral("li"), QStringLiteral("old")));
    EXPECT_EQ(user->ChangePassword(QStringLiteral("old"), QStringLiteral("new")), S_OK);
    EXPECT_FALSE(login(QStringLiteral("li"), QStringLiteral("old")));
    EXPECT_TRUE(login(QStringLiteral("li"), QStringLiteral("new")));

    // Unlike ChangePassword, this takes no old password, as it is meant for someone acting on
    // another user's behalf.
    EXPECT_EQ(user->ResetPassword(QStringLiteral("reset")), S_OK);
    EXPECT_TRUE(login(QStringLiteral("li"), QStringLiteral("reset")));

    // Through the operation: a cancelled prompt changes nothing; a row that is gone reports 1.
    TSQLAccountElementOP::SetResetPasswordPrompt([](QString &) { return false; });
    EXPECT_EQ(user->Operation()->ResetPassword(), S_OK);
    EXPECT_TRUE(login(QStringLiteral("li"), QStringLiteral("reset")));
    // The prompt is set for the whole class, so this one replaces the cancelling one. It hands the
    // new password back through its argument and returns true to confirm; the cancelled prompt
    // also ended in S_OK, so only a login tells the two apart.
    TSQLAccountElementOP::SetResetPasswordPrompt([](QString &p) {
        p = QStringLiteral("by admin");
        return true;
    });
    host.messages.clear();
    EXPECT_EQ(user->Operation()->ResetPassword(), S_OK);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("密码修改成功")});
    EXPECT_TRUE(login(QStringLiteral("li"), QStringLiteral("by admin")));
    exec("delete from Audit where IID=" + lit(user->GetID()));
    // The prompt still confirms, but there is no row left to update, so the operation reports
    // S_FALSE. ChangePassword does the same although the old password it is given was the right
    // one.
    EXPECT_EQ(user->Operation()->ResetPassword(), S_FALSE);
    EXPECT_EQ(user->ChangePassword(QStringLiteral("by admin"), QStringLiteral("x")), S_FALSE);
}

TEST_P(UserBookTest, NewUserFromTheFolderAndEditKeepNameAndPassword)
{
    ASSERT_TRUE(loginSession(Admin, QString()));
    Ref<FakeEditor> editor = make<FakeEditor>();
    // The factory keeps its own reference to the fake, so every form opened from here on is the
    // same object and its counters add up over new and edit.
    TAccountElement::SetEditorFactory([editor](TAccountElement *) { return Ref<IEditDialog>(editor.get()); });
    editor->userName = QStringLiteral("zhao");
    editor->nikeName = QStringLiteral("赵");
    editor->password = QStringLiteral("pw");
    editor->rights = usersTagged(GUID_AllAccount, "1");

    Ref<TAllAccount> folder = make<TAllAccount>();
    folder->SetAccountBook(&book());
    Ref<INewable> newable = query<INewable>(static_cast<ICollection *>(folder.get()));
    ASSERT_TRUE(newable);
    Ref<IInterface> created;
    EXPECT_EQ(newable->New(created), S_OK);
    EXPECT_EQ(editor->news, 1);
    // The login reads the stored row, which shows that the values the editor wrote back were saved
    // and the password hashed.
    Ref<IAccountElement> zhao = login(QStringLiteral("zhao"), QStringLiteral("pw"));
    ASSERT_TRUE(zhao);
    EXPECT_TRUE(zhao->HasRight(GUID_AllAccount, 0));

    // Editing writes the display name and rights, never name or password.
    Ref<TAccountElement> row = folder->FindItem(zhao->GetID());
    editor->userName = QStringLiteral("renamed");
    editor->nikeName = QStringLiteral("赵二");
    editor->password = QStringLiteral("other");
    // "3" adds bit 1 to the bit 0 granted before, so the check of bit 1 below can only succeed if
    // the new rights were stored.
    editor->rights = usersTagged(GUID_AllAccount, "3");
    EXPECT_EQ(row->Operation()->Edit(), S_OK);
    EXPECT_EQ(editor->edits, 1);
    // The form wrote "renamed" and "other" into the element, but the login still works with the
    // old name and password, so the update left both columns alone.
    Ref<IAccountElement> again = login(QStringLiteral("zhao"), QStringLiteral("pw"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetNikeName(), QStringLiteral("赵二"));
    EXPECT_TRUE(again->HasRight(GUID_AllAccount, 1));

    // A disabled user is not edited, and says why.
    exec("update Audit set Status=-1 where IID=" + lit(row->GetID()));
    // The status is set on the element too, because the SQL above changed only the row. The name
    // in the message comes from the element, which still holds the form's "renamed".
    row->Status = -1;
    host.messages.clear();
    EXPECT_EQ(row->Operation()->Edit(), E_FAIL);
    EXPECT_EQ(host.messages,
              QStringList{QStringLiteral("用户帐户 renamed 已经停用,不能编辑,请先启用后才能修改权限")});
}

// A user that cannot be stored (a full disk; on the server a NUL in the name) says why, and the form
// comes back with what was typed; saved again, the user is stored once. The same for an edit.
TEST_P(UserBookTest, AUserThatCannotBeSavedSaysWhyAndKeepsTheForm)
{
    class Retyping : public FakeEditor
    {
    public:
        int ShowForNew() override
        {
            // The hook runs before the base method counts, so it gets the number of earlier shows:
            // 0 when the form first opens and 1 when it comes back.
            onShow(news);
            return FakeEditor::ShowForNew();
        }
        int ShowForEdit() override
        {
            onShow(edits);
            return FakeEditor::ShowForEdit();
        }
        std::function<void(int)> onShow;
    };
    ASSERT_TRUE(loginSession(Admin, QString()));
    Ref<Retyping> editor = make<Retyping>();
    TAccountElement::SetEditorFactory([editor](TAccountElement *) { return Ref<IEditDialog>(editor.get()); });
    // The factory is shared by the whole class and its editor's hook refers to locals of this
    // test. The guard clears it on every way out, including an ASSERT that returns early.
    auto resetFactory = qScopeGuard([] { TAccountElement::SetEditorFactory({}); });
    editor->password = QStringLiteral("pw");
    const bool server = GetParam() == Engine::Postgres;
    // Every write of a user refused as by a full disk, until taken away.
    const auto fillDisk = [&] {
        if (server) {
            // The trigger raises PostgreSQL's own error code for a full disk, so the book sees the
            // same kind of error as from a real one.
            exec(
                "create or replace function zq_full() returns trigger language plpgsql as $$ begin raise "
                "exception 'could not extend file: No space left on device' using errcode = '53100'; end $$");
            exec("create trigger zq_full before insert or update on Audit for each row execute function "
                 "zq_full()");
        } else {
            // SQLite takes one event per trigger, so insert and update each get their own. The
            // abort undoes the statement, and the row stays as it was.
            exec("create trigger zq_full_i before insert on Audit begin select raise(abort, "
                 "'database or disk is full'); end");
            exec("create trigger zq_full_u before update on Audit begin select raise(abort, "
                 "'database or disk is full'); end");
        }
    };
    // Has to undo exactly what fillDisk created. The triggers have fixed names, so filling the
    // disk a second time works only after they were dropped.
    const auto freeDisk = [&] {
        if (server) {
            exec("drop trigger zq_full on Audit");
        } else {
            exec("drop trigger zq_full_i");
            exec("drop trigger zq_full_u");
        }
    };
    const auto users = [&](const QString &name) {
        // The name is passed as a bound value, so any name can be counted without quoting it.
        return value(TBoundStatement{QStringLiteral("select count(*) from Audit where UserName=$1"), {name}})
            .toLongLong();
    };
    Ref<TAllAccount> folder = make<TAllAccount>();
    folder->SetAccountBook(&book());
    Ref<INewable> newable = query<INewable>(static_cast<ICollection *>(folder.get()));
    ASSERT_TRUE(newable);

    struct Case
    {
        const char *what;
        QString typed; // the name typed first
        std::function<void()> before, after;
        QString says; // what the message says after it names the user
    };
    std::vector<Case> cases{{"full disk", QStringLiteral("qian"), fillDisk, freeDisk,
                             QStringLiteral("未能保存,没有作任何改动。\r\n\r\n原因:")}};
    // A NUL is refused before the book is asked, naming the field.
    cases.push_back({"NUL in the name", QStringLiteral("li") + QChar(0) + QStringLiteral("si"), [] {}, [] {},
                     QStringLiteral("原因:用户名的第 3 个字符是空字符(NUL),不能保存")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The name the user ends up with: "qian" is unchanged, and the second name becomes "lisi"
        // without its NUL.
        const QString good = QString(c.typed).remove(QChar(0));
        editor->news = 0;
        editor->userName = c.typed;
        // The hook refers to this round's locals and must be set anew for each case. On the first
        // show it does nothing, so the first save meets the fault.
        editor->onShow = [&](int shown) {
            if (shown == 1) {
                // Back after the failure, still holding the typing: the user mends it and saves again.
                EXPECT_EQ(host.messages.size(), 1);
                // Takes the obstacle away before the form returns, so the second save can succeed.
                c.after();
                editor->userName = good;
            }
        };
        c.before();
        host.messages.clear();
        Ref<IInterface> created;
        EXPECT_EQ(newable->New(created), S_OK);
        EXPECT_EQ(editor->news, 2) << "the form came back once";
        ASSERT_FALSE(host.messages.isEmpty());
        EXPECT_TRUE(host.messages.first().startsWith(QStringLiteral("用户帐户")))
            << host.messages.first().toStdString();
        EXPECT_TRUE(host.messages.first().contains(c.says)) << host.messages.first().toStdString();
        // The save was tried twice but only one row exists, so the failed attempt left nothing
        // behind.
        EXPECT_EQ(users(good), 1);
    }
    // An edit refused the same way: said, the form back, stored when saved again.
    Ref<TAccountElement> row = folder->FindItem(
        query<IAccountElement>(login(QStringLiteral("qian"), QStringLiteral("pw")))->GetID());
    ASSERT_TRUE(row);
    editor->edits = 0;
    // The last case left "lisi" in the editor. The name is put back so that the form shows the
    // user being edited.
    editor->userName = QStringLiteral("qian");
    editor->nikeName = QStringLiteral("钱");
    // Replaces the hook of the loop, whose captured case and name no longer exist. This one only
    // has to free the disk when the form comes back.
    editor->onShow = [&](int shown) {
        if (shown == 1)
            freeDisk();
    };
    fillDisk();
    host.messages.clear();
    EXPECT_EQ(row->Operation()->Edit(), S_OK);
    EXPECT_EQ(editor->edits, 2);
    ASSERT_EQ(host.messages.size(), 1);
    // On the server the error code is turned into a Chinese reason for the full disk. For a file
    // book only the lead-in to the reason is checked.
    EXPECT_TRUE(
        host.messages.first().contains(server ? QStringLiteral("磁盘空间已满") : QStringLiteral("原因:")))
        << host.messages.first().toStdString();
    EXPECT_EQ(value(QStringLiteral("select NikeName from Audit where UserName='qian'")).toString(),
              QStringLiteral("钱"));
}

TEST_P(UserBookTest, NewUsersOfSeveralRoundsAreReportedEvenWhenTheLastRoundIsCancelled)
{
    // The first round saves and asks for another, the second is cancelled.
    class TwoRounds : public FakeEditor
    {
    public:
        // Counts by itself and does not call the base method. The first show makes news 1 and
        // returns erSavedAndNew; the second makes it 2 and cancels.
        int ShowForNew() override { return ++news == 1 ? int(erSavedAndNew) : int(erCancelled); }
    };
    ASSERT_TRUE(loginSession(Admin, QString()));
    Ref<TwoRounds> editor = make<TwoRounds>();
    TAccountElement::SetEditorFactory([editor](TAccountElement *) { return Ref<IEditDialog>(editor.get()); });
    editor->userName = QStringLiteral("sun");
    editor->password = QStringLiteral("pw");

    Ref<TAllAccount> folder = make<TAllAccount>();
    folder->SetAccountBook(&book());
    // Reads the list before the new user exists. Without this the check at the end could pass on a
    // first read and would not show that New made the folder read again.
    EXPECT_EQ(folder->GetItems()->GetCount(), 1);
    Ref<IInterface> created;
    EXPECT_EQ(query<INewable>(static_cast<ICollection *>(folder.get()))->New(created), S_OK);
    EXPECT_EQ(editor->news, 2);
    // The cancelled round must not wipe out the result of the first: New still returns S_OK and
    // hands back the user that was saved.
    ASSERT_TRUE(query<IAccountElement>(created));
    EXPECT_EQ(query<IAccountElement>(created)->GetUserName(), QStringLiteral("sun"));
    EXPECT_EQ(folder->GetItems()->GetCount(), 2) << "the list is read again";
    TAccountElement::SetEditorFactory({});
}

TEST_P(UserBookTest, NameTakenCountsActiveAndDisabledRowsOfOthers)
{
    Ref<TAccountElement> off = addUser(QStringLiteral("Chen"), QStringLiteral("p"), 0, -1);
    Ref<TAccountElement> fresh = NewAccountElement(&book(), true);
    // The name is taken although it is written in another case and its user is disabled, as that
    // user can be enabled again.
    EXPECT_TRUE(fresh->IsUserNameTaken(QStringLiteral("chen")));
    EXPECT_FALSE(fresh->IsUserNameTaken(QStringLiteral("O'Brien")));
    // The user's own row does not count; otherwise every check made while editing would find the
    // name taken by the user itself.
    EXPECT_FALSE(off->IsUserNameTaken(QStringLiteral("Chen")));
    // -2 is the deleted status. A row marked that way no longer holds on to its name.
    exec("update Audit set Status=-2 where IID=" + lit(off->GetID()));
    EXPECT_FALSE(fresh->IsUserNameTaken(QStringLiteral("Chen")));
}

TEST_P(UserBookTest, RightsSetOfTheBookReadsAndWritesTheText)
{
    Ref<IInterface> set = book().CreateAuthoritySet(usersTagged(GUID_AllAccount, "31"));
    Ref<IAuthorityXmlText> text = query<IAuthorityXmlText>(set);
    ASSERT_TRUE(text);
    Ref<ICollection> items = query<ICollection>(set);
    ASSERT_EQ(items->GetItems()->GetCount(), book().GetSqlEngine() == TSqlEngine::Server ? 22 : 23);
    const QString saved = text->SaveToXmlText();
    EXPECT_TRUE(saved.contains(usersTagged(GUID_AllAccount, "31")));
    // A right the text did not mention is written out with the mask 0, so the saved text names the
    // rights with nothing granted as well.
    EXPECT_TRUE(saved.contains(usersTagged(GUID_ModuleWare, "0")));
    EXPECT_NE(query<ITextHashAble>(set)->GetTextHash(), 0);
    // Closing the book detaches the set.
    book().Close();
    // The set outlives the closed book because the test still holds it. Its link to the book is
    // cleared, so code that keeps a set must check for an empty book.
    EXPECT_FALSE(query<IAccountBookSyntax>(set)->GetAccountBook());
}

TEST_P(UserBookTest, BookAnswersTheProductInterfaceAndItsRightsDescriptor)
{
    EXPECT_TRUE(query<IZqAccountBookElement>(&book()));
    TAuthorityElementDynArray items;
    EXPECT_EQ(book().GetAuthorityElements(items), S_OK);
    Ref<IAuthorityAble> tools = query<IAuthorityAble>(&book());
    if (book().GetSqlEngine() == TSqlEngine::File) {
        ASSERT_EQ(items.size(), 23);
        // The program right stands just before the last item in a file book. In the server book,
        // which lacks it, the SMS right takes this place, so an index must not be carried over
        // from one engine to the other.
        EXPECT_EQ(items[21]->GetID(), GUID_zqProgramAuthority);
        ASSERT_TRUE(tools);
        EXPECT_EQ(tools->GetAuthorityID(), GUID_zqProgramAuthority);
        // Actions are matched to bits one by one and not by order: 17 gives bit 0, 18 gives bit 1
        // and 16 gives bit 2. An action without a bit gives -1.
        EXPECT_EQ(tools->GetActionRightBit(17), 0);
        EXPECT_EQ(tools->GetActionRightBit(18), 1);
        EXPECT_EQ(tools->GetActionRightBit(16), 2);
        EXPECT_EQ(tools->GetActionRightBit(1), -1);
    } else {
        // The server book has no tools of its own to guard.
        ASSERT_EQ(items.size(), 22);
        EXPECT_EQ(items[21]->GetID(), GUID_SmsAuthority);
        EXPECT_FALSE(tools);
    }
    Ref<IDbValue> v = book().GetDbValue(QStringLiteral("{00000000-0000-0000-0000-000000000001}\\In"), true);
    EXPECT_TRUE(v);
    // Without a parts folder the quick search finds nothing to search.
    ASSERT_TRUE(loginSession(Admin, QString()));
    EXPECT_FALSE(book().SmartSearch(QStringLiteral("x"), nullptr));
}

} // namespace zq::test
