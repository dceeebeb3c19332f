/*
 * Keeps what is remembered about one account book in a settings section named after its address,
 * and shows it as a row with commands. Loading fills the fields that the columns read; the
 * commands work through the program, change those fields and, where an open was tried, may write
 * the whole record back. Both directions build the same section name, so a record is found again
 * only under the address it was saved with. The default book is kept apart, in the options under
 * the same base key.
 */
#include "AccountBookElementShortCut.h"

#include "Option.h"
#include "QuendrixProgram.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Format.h"

namespace zq {

QString AccountBookVisitSection(const AccountBookAddress &address)
{
    // Works on a copy, so the address itself keeps its slashes. For example, "D:/Books/a" gives
    // the section "AccountBook\D:\Books\a".
    QString path = address;
    // File paths here use "/", which the settings file would take as a level of its own anyway;
    // written as "\" the record lands where a reader that splits at "\" looks for it.
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("AccountBook\\") + path;
}

namespace {
// These strings are the stored names of the values, shared by loading and saving. Changing any
// spelling, even that of "Frenqency", would leave the values in existing records unread.
const QString kCaption = QStringLiteral("Caption");
const QString kVersion = QStringLiteral("Version");
const QString kLastVisitDateTime = QStringLiteral("LastVisitDateTime");
const QString kLastVisitStats = QStringLiteral("LastVisitStats");
const QString kFrenqency = QStringLiteral("Frenqency");

// Another kind of program falls back to its caption, and a null one gives an empty title.
QString applicationTitle(IProgram *program)
{
    if (auto *p = dynamic_cast<TQuendrixProgram *>(program))
        return p->ApplicationTitle();
    return program ? program->GetCaption() : QString();
}
} // namespace

TAccountBookElementShortCut::TAccountBookElementShortCut(IProgram *program, const Guid &id,
                                                         const AccountBookAddress &address)
    : id_(id), address_(address), program_(program)
{}

QString TAccountBookElementShortCut::baseKey() const
{
    return program_ ? program_->GetRegistryKey() : QString();
}

QString TAccountBookElementShortCut::StateText(int state)
{
    switch (state) {
    case lvsNormal:
        return QStringLiteral("正常");
    case lvsUnreachable:
        return QStringLiteral("无法访问");
    case lvsUnregistered:
        return QStringLiteral("注册删除");
    default:
        return {};
    }
}

QString TAccountBookElementShortCut::FrequencyText(int frequency)
{
    // The position in the list is the stored number, so the order must stay: 0 gives "一般" and 3
    // gives "经常". They do not rise with frequency, since 1 is "很少"; -1 or 4 gives empty text.
    static const QStringList texts{QStringLiteral("一般"), QStringLiteral("很少"), QStringLiteral("偶尔"),
                                   QStringLiteral("经常")};
    return frequency >= 0 && frequency < texts.size() ? texts[frequency] : QString();
}

QString TAccountBookElementShortCut::GetColCaption(int column)
{
    // The order must match the cases of GetColValue, and the length the 6 that GetColCount
    // returns.
    static const QStringList captions{QStringLiteral("帐套名称"), QStringLiteral("上次状态"),
                                      QStringLiteral("路径"),     QStringLiteral("版本"),
                                      QStringLiteral("访问频率"), QStringLiteral("最后登陆时间")};
    return column >= 0 && column < captions.size() ? captions[column] : QString();
}

QVariant TAccountBookElementShortCut::GetColValue(int column)
{
    switch (column) {
    case 0:
        return caption_;
    case 1:
        return StateText(state_);
    case 2:
        return address_;
    case 3:
        return version_;
    case 4:
        return FrequencyText(frequency_);
    case 5:
        return lastVisit_.toQDateTime();
    default:
        return QString();
    }
}

Guid TAccountBookElementShortCut::GetImageKindID()
{
    return GUID_KindAccountBook;
}

bool TAccountBookElementShortCut::IsDefault()
{
    // Asks the options at each call instead of keeping a flag, so the row's image index has no
    // copy here to update after SetAsDefault.
    return address_ == TOption(baseKey()).GetDefaultUNC();
}

bool TAccountBookElementShortCut::LoadFromRegistry()
{
    const TOptionKey key(OptionHive::LocalMachine, baseKey(), AccountBookVisitSection(address_));
    // Leaves before any field is touched, so the caller can tell a missing record from one whose
    // values are empty.
    if (!key.exists())
        return false;
    if (auto v = key.readString(kCaption))
        caption_ = *v;
    if (auto v = key.readString(kVersion))
        version_ = *v;
    // The time is stored as the text of a floating-point number. Text such as "45000.5" is taken
    // over, while text that is no number leaves lastVisit_ as it was.
    if (auto v = key.value(kLastVisitDateTime)) {
        bool ok = false;
        const double d = v->toString().toDouble(&ok);
        if (ok)
            lastVisit_ = TDateTime(d);
    }
    // The number is not checked against the known states. An unknown one, say 7, shows as empty
    // text through StateText and is written back unchanged by the next save.
    if (auto v = key.readInteger(kLastVisitStats))
        state_ = *v;
    if (auto v = key.readInteger(kFrenqency))
        frequency_ = *v;
    return true;
}

void TAccountBookElementShortCut::SaveToRegistry()
{
    TOptionKey key(OptionHive::LocalMachine, baseKey(), AccountBookVisitSection(address_));
    // The values go out together, so load an existing record first, or its caption and version are
    // replaced by empty text. Seventeen digits bring the same double back when read; the default
    // six would turn 45123.678912 into 45123.7.
    key.writeAll({{kCaption, caption_},
                  {kVersion, version_},
                  {kLastVisitDateTime, QString::number(lastVisit_.value, 'g', 17)},
                  {kLastVisitStats, state_},
                  {kFrenqency, frequency_}});
}

HResult TAccountBookElementShortCut::OpenTarget(Ref<IInterface> &target)
{
    // Cleared first, so that every early return leaves the caller with an empty reference.
    target = nullptr;
    if (!program_)
        return E_UNEXPECTED;
    Ref<IProgressTaskCallback> progress = program_->NewProgressCallback();
    Ref<ISqlAccountBookElement> book = program_->OpenAccountBook(address_, progress.get());
    if (!book) {
        // The failure is recorded for the next listing. S_FALSE counts as success in an HRESULT
        // test, so a caller has to look at target or compare the code itself.
        state_ = lvsUnreachable;
        SaveToRegistry();
        return S_FALSE;
    }
    target = identity(book.get());
    return S_OK;
}

void TAccountBookElementShortCut::SetAsDefault(TNotifyEvent onChanged)
{
    if (!program_)
        return;
    const QString text =
        Format(QStringLiteral("确认将该帐套\r\n\r\n%s\r\n%s\r\n\r\n设置为默认帐套"), {caption_, address_});
    // Any answer but OK leaves the default book as it is, and onChanged is not called.
    if (program_->MessageBox(text, QStringLiteral("确认设置为默认帐套"), MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK)
        return;
    TOption(baseKey()).SetDefaultUNC(address_);
    if (onChanged)
        onChanged();
}

void TAccountBookElementShortCut::TestTarget(TNotifyEvent onChanged)
{
    if (!program_)
        return;
    const QString title = applicationTitle(program_.get());
    Ref<IProgressTaskCallback> progress = program_->NewProgressCallback();
    Ref<ISqlAccountBookElement> book = program_->OpenAccountBook(address_, progress.get());
    if (book) {
        // A successful open refreshes caption and version from the book itself before saving, so
        // the record follows a renamed or upgraded book. The last visit time is left alone.
        state_ = lvsNormal;
        caption_ = book->GetCaption();
        version_ = book->GetVersion();
        SaveToRegistry();
        // Gives up this reference before the message box waits for the user, so the test does not
        // hold the book while the message is on screen.
        book = nullptr;
        program_->MessageBox(
            Format(QStringLiteral("帐套:%0:s\r\n版本%1:s\r\n数据文件测试正确"), {address_, version_}), title,
            MB_ICONINFORMATION);
        if (onChanged)
            onChanged();
    } else {
        // Caption and version keep their last known values, so the row can still be recognised
        // while the book is out of reach.
        state_ = lvsUnreachable;
        SaveToRegistry();
        program_->MessageBox(Format(QStringLiteral("帐套测试错误:%s"), {address_}), title, MB_ICONWARNING);
    }
}

void TAccountBookElementShortCut::Unregister(TNotifyEvent onChanged)
{
    // The address leaves the options first; then the row marks itself as removed in memory, and
    // onChanged runs last, when both fields already hold their new values.
    TOption(baseKey()).RemoveRecentAccountBook(address_);
    caption_ = QStringLiteral("已删除");
    state_ = lvsUnregistered;
    if (onChanged)
        onChanged();
}

HResult TAccountBookElementShortCut::GetMenuItems(TMenuItemDynArray &items, const Guid &,
                                                  TNotifyEvent onChanged)
{
    // Each action keeps the shortcut alive for as long as the menu holds it.
    Ref<TAccountBookElementShortCut> self(this);
    // The context is not consulted, so the commands are the same wherever the menu opens. Each
    // action also carries its own copy of onChanged, which the command calls later.
    items << MenuCommand(QStringLiteral("设置为默认帐套(&F)..."),
                         [self, onChanged] { self->SetAsDefault(onChanged); })
          << MenuCommand(QStringLiteral("帐套测试(&T)"), [self, onChanged] { self->TestTarget(onChanged); })
          << MenuSeparator() << MenuCommand(QStringLiteral("删除帐套注册(&D)..."), [self, onChanged] {
                 self->Unregister(onChanged);
             });
    return S_OK;
}

} // namespace zq
