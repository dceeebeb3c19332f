/*
 * Supplies the program-wide services that elements and windows call: message boxes and prompts,
 * value formatting, element selection, page setup storage, account book access, idle tasks and
 * notices. Dialog calls ask answerer_ first, when there is one, and fall back to a real dialog or
 * an empty answer. Settings are read through a fresh TOption or TOptionKey at each use, while the
 * life manager, balloon, tray icon and timers are made on first need and kept until the
 * destructor. Idle tasks share one list and one timer, which runs while the list has entries, and
 * each tick deals with the task at its head.
 */
#include "QuendrixProgram.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <set>

#include "AccountBookElementShortCut.h"
#include "framework/comm/WidgetHelpers.h"
#include "FmUpdateWizard.h"
#include "framework/opclass/FolderOp.h"
#include "framework/opclass/SelectedRange.h"
#include "Option.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/LifeManager.h"
#include "framework/comm/PaperSetting.h"
#include "framework/comm/ResourceLibrary.h"
#include "widgets/SmartTagButton.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/WebConnection.h"
#include "widgets/PopupNotice.h"
#include "widgets/zAPIBalloon.h"

namespace zq {

namespace {

// Used both for the message and for the timer that hides the icon, so that the two end together
// after 30 seconds.
constexpr int kTrayBalloonMs = 30000;

// Remembers when the user last gave input, standing in for a look into the input queue.
class TInputWatch : public QObject
{
public:
    // Tells "no input yet" apart from a tick count that happens to be 0.
    bool seen = false;
    uint32_t last = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            seen = true;
            // Must come from the same clock that inputWaiting subtracts it from. The event itself
            // is passed on, so watching doesn't change what the widgets receive.
            last = GetTickCount();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Kind 1 and any unknown kind give the information icon; trayIcon keeps the same numbering for
// tray messages.
TBalloonIconType balloonIcon(int kind)
{
    switch (kind) {
    case 0:
        return bNoIcon;
    case 2:
        return bWarning;
    case 3:
        return bError;
    default:
        return bInfo;
    }
}

QSystemTrayIcon::MessageIcon trayIcon(int kind)
{
    switch (kind) {
    case 0:
        return QSystemTrayIcon::NoIcon;
    case 2:
        return QSystemTrayIcon::Warning;
    case 3:
        return QSystemTrayIcon::Critical;
    default:
        return QSystemTrayIcon::Information;
    }
}

// A control inside hidden pages of tab sheets or stacks gets its pages shown first.
void showPagesOf(QWidget *control)
{
    // Climbs from the control to its window and switches every stack or tab sheet on the way, so a
    // control inside nested tabs comes into view at each level.
    for (QWidget *w = control; w && !w->isWindow(); w = w->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget())) {
            // A tab sheet's pages sit in a stack that its tab bar drives.
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
            else if (stack->indexOf(w) >= 0)
                stack->setCurrentWidget(w);
        }
}

} // namespace

TQuendrixProgram::TQuendrixProgram() = default;

// The order matters: the managed objects are closed while the other services still exist, the
// event filter is taken off the application before the watch is freed, and the tray timer goes
// before the icon it hides. Deleting a notice or smart tag that was never made is harmless, as the
// pointer is null.
TQuendrixProgram::~TQuendrixProgram()
{
    if (lifeManager_)
        lifeManager_->CloseAll();
    idleTimer_.reset();
    if (inputWatch_ && qApp)
        qApp->removeEventFilter(inputWatch_.get());
    inputWatch_.reset();
    trayTimer_.reset();
    if (tray_)
        tray_->hide();
    tray_.reset();
    if (balloon_)
        balloon_->Hide();
    balloon_.reset();
    delete popup_.data();
    delete smartTag_.data();
}

QString TQuendrixProgram::ApplicationTitle() const
{
    return ApplicationTitleText();
}

// The active window comes first, so a question raised from an open dialog appears over that dialog
// and not behind it. With neither an active nor a main window the dialog gets no parent.
QWidget *TQuendrixProgram::dialogParent() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (mainWindow_)
        return mainWindow_->GetForm();
    return nullptr;
}

// ---- Dialogs

int TQuendrixProgram::MessageBox(const QString &text, const QString &caption, int flags)
{
    // An answerer may decline by returning false, and then the user is asked as usual.
    if (answerer_) {
        int result = 0;
        if (answerer_->AnswerMessageBox(text, caption, flags, result))
            return result;
    }
    QMessageBox box(dialogParent());
    box.setWindowTitle(caption);
    // A message quotes names and texts users typed: shown as they stand, never as markup.
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    box.setText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // flags packs three choices: the low four bits pick the buttons, the next four the icon, and
    // the four above those the default button.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct Button
    {
        int id;
        const char16_t *text;
        QMessageBox::ButtonRole role;
    };
    static const Button ok{IDOK, u"确定", QMessageBox::AcceptRole};
    static const Button cancel{IDCANCEL, u"取消", QMessageBox::RejectRole};
    static const Button yes{IDYES, u"是(&Y)", QMessageBox::YesRole};
    static const Button no{IDNO, u"否(&N)", QMessageBox::NoRole};
    static const Button abort{IDABORT, u"中止(&A)", QMessageBox::RejectRole};
    static const Button retry{IDRETRY, u"重试(&R)", QMessageBox::AcceptRole};
    static const Button ignore{IDIGNORE, u"忽略(&I)", QMessageBox::AcceptRole};
    QList<Button> buttons;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        buttons = {ok, cancel};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {abort, retry, ignore};
        break;
    case MB_YESNOCANCEL:
        buttons = {yes, no, cancel};
        break;
    case MB_YESNO:
        buttons = {yes, no};
        break;
    case MB_RETRYCANCEL:
        buttons = {retry, cancel};
        break;
    default:
        buttons = {ok};
        break;
    }
    // The box reports a pointer to the clicked button, so the hash leads back to the answer's
    // number. made keeps the order of creation, which the hash doesn't, for picking the default
    // button.
    QHash<QAbstractButton *, int> ids;
    QList<QPushButton *> made;
    for (const Button &b : buttons) {
        QPushButton *pb = box.addButton(QString::fromUtf16(b.text), b.role);
        ids.insert(pb, b.id);
        made << pb;
        // Escape and the close box answer Cancel, or OK when that is the sole button. For the
        // other sets no escape button is named here.
        if (b.id == IDCANCEL || (buttons.size() == 1 && b.id == IDOK))
            box.setEscapeButton(pb);
    }
    // The index counts from 0: flags of 0x100 give 1, the second button. An index beyond the last
    // button falls back to the first.
    const int defaultIndex = (flags >> 8) & 0x0F;
    box.setDefaultButton(made.value(defaultIndex < made.size() ? defaultIndex : 0));
    box.exec();
    // When no known button was clicked the lookup gives 0, and the cautious answer for these flags
    // is returned in its place.
    const int id = ids.value(box.clickedButton(), 0);
    return id ? id : TScriptedAnswerer::CautiousAnswer(flags);
}

// Handles questions that want a text; any other kind counts as cancelled. The question's value
// changes only when the user accepts.
int TQuendrixProgram::AnswerQuestion(TUserMessage &question)
{
    if (question.Kind != TUserQuestionKind::Text)
        return IDCANCEL;
    QString value = question.Value.toString();
    if (!InputQuery(question.Caption, question.Text, value))
        return IDCANCEL;
    question.Value = value;
    return IDOK;
}

bool TQuendrixProgram::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    if (answerer_) {
        bool accepted = false;
        // The answerer works on a copy, so a refused answer leaves the caller's value as it was.
        QString answer = value;
        if (answerer_->AnswerText(caption, prompt, answer, accepted)) {
            if (accepted)
                value = answer;
            return accepted;
        }
    }
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // Prompts can quote text that users typed; plain format keeps it from being read as markup.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

// ---- Values

QString TQuendrixProgram::FormatValue(int flags, const QVariant &value)
{
    // The number flag is tested before the currency flag and wins when both are set. Values that
    // aren't numeric come back as plain text under either flag.
    if (flags & cfNumber) {
        if (!VarIsNumeric(value))
            return VarToStr(value);
        const double d = VarToDouble(value);
        if (flags & cfPercent) {
            // Rounds the percentage to two decimals: 0.12346 becomes 1234.6 hundredths, adding 0.5
            // and cutting gives 1235, and the result is 12.35.
            const double v = std::trunc(d * 100 / 0.01 + 0.5) * 0.01;
            return Format(QStringLiteral("%f%%"), {v});
        }
        return FormatFloat(QStringLiteral(",0.#############################"), d);
    }
    if (flags & cfCurrency) {
        if (!VarIsNumeric(value))
            return VarToStr(value);
        // A value already held as Currency is used as it is, which spares it the detour through a
        // double and its rounding.
        const Currency money = value.canConvert<Currency>() && value.userType() == qMetaTypeId<Currency>()
                                   ? value.value<Currency>()
                                   : Currency::fromDouble(VarToDouble(value));
        return FormatCurr(QStringLiteral(",0.00"), money);
    }
    return VarToStr(value);
}

int32_t TQuendrixProgram::HashText(const QString &text)
{
    return HashString(text);
}

bool TQuendrixProgram::SameTextHash(const QString &text, IInterface *obj)
{
    // Equal hashes don't prove equal texts, so true means "possibly the same". An object without a
    // text hash gives false.
    Ref<ITextHashAble> hashed = query<ITextHashAble>(obj);
    return hashed && hashed->GetTextHash() == HashText(text);
}

// ---- Element selection

Ref<IInterface> TQuendrixProgram::SelectElement(IInterface *source, const QString &searchText)
{
    // Stays null when nothing is chosen; otherwise select puts the first chosen element here.
    Ref<IInterface> single;
    select(source, searchText, false, &single);
    return single;
}

Ref<IInterfaceList> TQuendrixProgram::SelectElements(IInterface *source, const QString &searchText)
{
    return select(source, searchText, true, nullptr);
}

// Rereads the source, tries the search text as a filter, and asks through RunSelectDialog unless
// the filter settled on one record. A source that is neither folder nor collection gives an empty
// result, as does a cancelled choice. single may be null; when given, it receives the first
// element of the result.
Ref<IInterfaceList> TQuendrixProgram::select(IInterface *source, const QString &searchText, bool multiple,
                                             Ref<IInterface> *single)
{
    const bool isFolder = bool(query<IFolder>(source));
    if (!isFolder && !query<ICollection>(source))
        return {};
    Ref<IProgressTaskCallback> progress = NewProgressCallback();
    if (progress)
        progress->BeginTask(QStringLiteral("初始化"));
    // The choice is offered from the book as it is now, with what other desks added or changed.
    ReadFolderTreeAgain(source, progress.get());
    Ref<IInterfaceList> hits;
    bool settled = false;
    if (!searchText.isEmpty()) {
        if (Ref<IFilterAble> filter = query<IFilterAble>(source)) {
            filter->Filter(searchText, progress.get(), hits);
            // One record found: no need to ask. A folder found still needs the dialog.
            if (hits && hits->GetCount() == 1) {
                // A lone hit settles the matter if it is a list item and not itself a collection.
                // Anything else still has to be chosen from.
                Ref<IInterface> item = hits->Get(0);
                settled = query<IListItem>(item) && !query<ICollection>(item);
            }
        }
    }
    // The full load is needed for the dialog alone, so a settled search skips it.
    if (!settled) {
        if (query<ICellSet>(source))
            if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(source))
                EnsureSynchronized(sync.get(), progress.get());
        if (isFolder)
            LoadFolderTree(source, progress.get());
    }
    // Ends the task before any dialog opens. The early return above comes before BeginTask, so the
    // two calls stay paired.
    if (progress)
        progress->EndTask();

    if (settled) {
        if (single)
            *single = hits->Get(0);
        return hits;
    }
    // A search that found nothing opens on its empty result, not on the whole catalogue.
    IInterfaceList *shown = hits && (hits->GetCount() > 1 || hits->GetCount() == 0) ? hits.get() : nullptr;
    // shown holds the hits for no match or for several. It is null without a search, and also
    // after a single hit that didn't settle, and the dialog then gets no hit list.
    Ref<IInterfaceList> chosen = RunSelectDialog(source, searchText, multiple, shown, progress.get());
    if (!chosen || chosen->GetCount() == 0)
        return {};
    if (single)
        *single = chosen->Get(0);
    return chosen;
}

// Takes the choice from the answerer. Without one, or when it declines, the result is empty, which
// select treats as nothing chosen.
Ref<IInterfaceList> TQuendrixProgram::RunSelectDialog(IInterface *source, const QString &searchText,
                                                      bool multiple, IInterfaceList *hits,
                                                      IProgressTaskCallback *)
{
    Ref<IInterfaceList> chosen;
    if (answerer_ && answerer_->AnswerSelection(source, searchText, multiple, hits, chosen))
        return chosen;
    return {};
}

void TQuendrixProgram::LoadFolderTree(IInterface *folder, IProgressTaskCallback *progress)
{
    // Keyed by object identity, because one folder can be reached through different interface
    // pointers.
    std::set<IInterface *> seen;
    std::function<void(IInterface *)> load = [&](IInterface *f) {
        if (!seen.insert(identityOf(f)).second)
            return; // a folder that contains itself is loaded once
        Ref<ISimpleFolder> simple = query<ISimpleFolder>(f);
        if (!simple)
            return;
        // Each folder is synchronized before its items are asked for, so the walk goes down into
        // the children as they are after loading.
        if (Ref<ISynchronizationAble> sync = simple->GetSynchronization())
            EnsureSynchronized(sync.get(), progress);
        Ref<IInterfaceList> children = simple->GetItems();
        for (int i = 0; children && i < children->GetCount(); ++i) {
            Ref<IInterface> child = children->Get(i);
            if (query<IFolder>(child))
                load(child.get());
        }
    };
    load(folder);
}

Ref<ICollection> TQuendrixProgram::NewSelectedRange(IInterfaceList *items, IInterface *cellSet)
{
    // The namespace is spelled out because this method hides the free function of the same name;
    // without it the call would look up the method.
    return zq::NewSelectedRange(items, cellSet, GetLifeManager().get());
}

// ---- Page setup

namespace {
const QString kMarginKey = QStringLiteral("PrintOption\\MarginMM");
const QString kPaperKey = QStringLiteral("PrintOption\\Paper");
} // namespace

int TQuendrixProgram::EditPageSetup(TPaperSetting &setting)
{
    ReadPageSetup(setting);
    return 0;
}

int TQuendrixProgram::WritePageSetup(const TPaperSetting &s)
{
    // Margins and paper lie under separate keys and are written one after the other, so a reader
    // may find one key without the other. ReadPageSetup allows for that.
    TOptionKey margins(OptionHive::CurrentUser, GetRegistryKey(), kMarginKey);
    margins.writeAll({{QStringLiteral("Left"), s.MarginLeftMM},
                      {QStringLiteral("Top"), s.MarginTopMM},
                      {QStringLiteral("Right"), s.MarginRightMM},
                      {QStringLiteral("Bottom"), s.MarginBottomMM}});
    TOptionKey paper(OptionHive::CurrentUser, GetRegistryKey(), kPaperKey);
    // The flag is stored as 0 or 1, the form writeBool uses as well.
    paper.writeAll({{QStringLiteral("PaperType"), s.PaperType},
                    {QStringLiteral("PaperWidthMM"), s.PaperWidthMM},
                    {QStringLiteral("PaperHeightMM"), s.PaperHeightMM},
                    {QStringLiteral("AutoHeight"), int(s.AutoHeight)},
                    {QStringLiteral("Orientation"), int(s.Orientation)}});
    return 0;
}

// Overwrites the fields for which a stored value can be read and leaves the others as passed in,
// so callers should fill the setting with defaults first.
int TQuendrixProgram::ReadPageSetup(TPaperSetting &s)
{
    const TOptionKey margins(OptionHive::CurrentUser, GetRegistryKey(), kMarginKey);
    if (margins.exists()) {
        s.MarginLeftMM = margins.readInteger(QStringLiteral("Left")).value_or(s.MarginLeftMM);
        s.MarginTopMM = margins.readInteger(QStringLiteral("Top")).value_or(s.MarginTopMM);
        s.MarginRightMM = margins.readInteger(QStringLiteral("Right")).value_or(s.MarginRightMM);
        s.MarginBottomMM = margins.readInteger(QStringLiteral("Bottom")).value_or(s.MarginBottomMM);
    }
    const TOptionKey paper(OptionHive::CurrentUser, GetRegistryKey(), kPaperKey);
    if (!paper.exists())
        return 0;
    // Paper type and automatic height have to be settled before the orientation, which depends on
    // both. Unlike the other fields, a missing orientation doesn't keep the caller's: everything
    // but a stored 1 becomes 0.
    s.PaperType = paper.readInteger(QStringLiteral("PaperType")).value_or(s.PaperType);
    s.PaperWidthMM = paper.readInteger(QStringLiteral("PaperWidthMM")).value_or(s.PaperWidthMM);
    s.PaperHeightMM = paper.readInteger(QStringLiteral("PaperHeightMM")).value_or(s.PaperHeightMM);
    s.AutoHeight = paper.readBool(QStringLiteral("AutoHeight")).value_or(s.AutoHeight);
    // Custom paper and continuous feed are always portrait.
    if (s.PaperType == PaperTypeCustom || s.AutoHeight)
        s.Orientation = 0;
    else
        s.Orientation = paper.readInteger(QStringLiteral("Orientation")).value_or(0) == 1 ? 1 : 0;
    return 0;
}

// ---- Services

Ref<IWebSVRConnection> TQuendrixProgram::GetWebConnection()
{
    // One connection is made on the first call and shared by all later callers.
    if (!webConnection_)
        webConnection_ = Ref<IWebSVRConnection>(make<TWebSVRConnection>());
    return webConnection_;
}

Ref<ILifeManager> TQuendrixProgram::GetLifeManager()
{
    // Made on demand; the destructor closes the managed objects if this was ever called.
    if (!lifeManager_)
        lifeManager_ = make<TLifeManager>();
    return Ref<ILifeManager>(lifeManager_);
}

QString TQuendrixProgram::GetUpdateUrl()
{
    // The server is read from the settings at each call, so a changed host counts from the next
    // request on. The program's ID forms the folder in the address.
    return Format(QStringLiteral("http://%s/%s/update.xml"),
                  {TOption(GetRegistryKey()).GetUpdateServer(), GetProgramID().toString()});
}

QString TQuendrixProgram::GetUIModulePath()
{
    // The library is a compiled resource file here: the module's name with the .rcc extension.
    const QString base = QFileInfo(GetUIModuleName()).completeBaseName();
    // Drops the last extension of the module name and looks beside the executable: "a.b.dll" leads
    // to "a.b.rcc".
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + base + QStringLiteral(".rcc");
}

QString TQuendrixProgram::LoadHtmlResource(const QString &name)
{
    QString text;
    // Any result other than S_OK gives an empty string, so callers can't tell a missing page from
    // an empty one.
    if (::zq::LoadHtmlResource(GetUIModulePath(), name, text) != S_OK)
        return {};
    return text;
}

// ---- Account books

HResult TQuendrixProgram::TestAccountBook(const AccountBookAddress &address)
{
    Ref<IProgressTaskCallback> progress = NewProgressCallback();
    Ref<ISqlAccountBookElement> book = OpenAccountBook(address, progress.get());
    if (book) {
        const QString version = book->GetVersion();
        // Lets go of the book before the message box waits for the user, so this reference doesn't
        // hold it during that time. The version is read beforehand for that reason.
        book = nullptr;
        MessageBox(Format(QStringLiteral("帐套:%0:s\r\n版本%1:s\r\n数据文件测试正确"), {address, version}),
                   ApplicationTitle(), MB_ICONINFORMATION);
        return S_OK;
    }
    MessageBox(Format(QStringLiteral("帐套测试错误:%s"), {address}), ApplicationTitle(), MB_ICONWARNING);
    return S_FALSE;
}

Ref<TAccountBookElementShortCut>
TQuendrixProgram::CreateAccountBookShortCut(const AccountBookAddress &address)
{
    // Each call makes a separate shortcut with a new ID, even for an address that already has one;
    // what is stored for it is then loaded.
    Ref<TAccountBookElementShortCut> shortcut =
        make<TAccountBookElementShortCut>(static_cast<IProgram *>(this), Guid::create(), address);
    shortcut->LoadFromRegistry();
    return shortcut;
}

Ref<IInterfaceList> TQuendrixProgram::GetRecentAccountBooks()
{
    Ref<IInterfaceList> list = newInterfaceList();
    // The address list is returned by value, so it outlives the temporary TOption that read it.
    // The shortcuts keep the stored order, most recent first.
    for (const QString &address : TOption(GetRegistryKey()).GetRecentAccountBookList())
        list->Add(identity(static_cast<IShortCutElement *>(CreateAccountBookShortCut(address).get())));
    return list;
}

AccountBookAddress TQuendrixProgram::GetDefaultAccountBook()
{
    return TOption(GetRegistryKey()).GetDefaultUNC();
}

// ---- Idle scheduler

uint32_t TQuendrixProgram::now() const
{
    // A clock set from outside replaces the system's tick count, which lets the pauses between
    // idle tasks pass without real waiting.
    return ticks_ ? ticks_() : GetTickCount();
}

bool TQuendrixProgram::inputWaiting() const
{
    if (inputWaiting_)
        return inputWaiting_();
    auto *watch = static_cast<TInputWatch *>(inputWatch_.get());
    // Input counts as waiting for InputQuietMs after the last event. The unsigned subtraction
    // stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives 32. GetTickCount is
    // used here and not now(), since the watch took its time from it.
    return watch && watch->seen && GetTickCount() - watch->last < uint32_t(InputQuietMs);
}

bool TQuendrixProgram::IsIdleTimerActive() const
{
    return idleTimer_ && idleTimer_->isActive();
}

void TQuendrixProgram::AddIdleTask(IIdleAdviseSink *task)
{
    if (!task)
        return;
    // The list, the timer and the input watch are made once, with the first task, and reused even
    // after the list has run empty.
    if (!idleList_) {
        idleList_ = newInterfaceList();
        idleTimer_ = std::make_unique<QTimer>();
        idleTimer_->setInterval(IdleIntervalMs);
        QObject::connect(idleTimer_.get(), &QTimer::timeout, [this] { IdleTimerTick(); });
        // The watch needs an application object to listen on. Without one inputWaiting finds no
        // watch and reports no input.
        if (qApp) {
            inputWatch_ = std::make_unique<TInputWatch>();
            qApp->installEventFilter(inputWatch_.get());
        }
    }
    idleList_->Add(Ref<IInterface>(task));
    // Starting a running timer begins its interval anew, so adding a task puts off the next tick.
    idleTimer_->start();
}

void TQuendrixProgram::RemoveIdleTask(IIdleAdviseSink *task)
{
    if (!idleList_ || !task)
        return;
    idleList_->Remove(task);
    // An empty list stops the timer; AddIdleTask starts it again.
    if (idleList_->GetCount() == 0)
        idleTimer_->stop();
}

void TQuendrixProgram::dropTask(int index)
{
    idleList_->Delete(index);
    if (idleList_->GetCount() == 0 && idleTimer_)
        idleTimer_->stop();
}

// Looks at the first task in the list and at most steps it once, so a tick costs no more than one
// step. While the user is active nothing runs and the order stays as it is.
void TQuendrixProgram::IdleTimerTick()
{
    if (!idleList_ || idleList_->GetCount() == 0 || inputWaiting())
        return;
    // This reference keeps the task alive while it is out of the list.
    const Ref<IInterface> entry = idleList_->Get(0);
    const Ref<IIdleAdviseSink> task = query<IIdleAdviseSink>(entry);
    // An entry that can't be stepped is dropped, so that it doesn't hold up the tasks behind it.
    if (!task) {
        dropTask(0);
        return;
    }
    const uint32_t endTick = task->GetEndTick();
    // The length of the task's last run in milliseconds. Being unsigned, the difference survives a
    // wrap of the tick count.
    const uint32_t d = endTick - task->GetStartTick();
    const uint32_t t = now();
    // True once more than n milliseconds have passed since the last run ended: with an end at 5000
    // and n at 1000, a tick at 6000 is still too early and 6001 is due. The signed comparison
    // keeps this right across a wrap.
    auto elapsed = [&](uint32_t n) { return int32_t(t - endTick - n) > 0; };

    // A slow task goes behind the others and waits out its pause there.
    auto longForm = [&](uint32_t wait) {
        // The task leaves the head whether or not it is due, so the quick ones behind it get their
        // turn. It is put back at the end unless this step finished it.
        idleList_->Delete(0);
        if (elapsed(wait)) {
            task->Step();
            if (task->IsFinished()) {
                if (idleList_->GetCount() == 0)
                    idleTimer_->stop();
                return;
            }
        }
        idleList_->Add(entry);
    };
    // A quick task is stepped and rotated; one that finished in its last step is dropped
    // without being stepped again.
    auto shortForm = [&](bool condition) {
        // A task that isn't due yet keeps its place at the head until a later tick.
        if (!condition)
            return;
        idleList_->Delete(0);
        if (task->IsFinished()) {
            if (idleList_->GetCount() == 0)
                idleTimer_->stop();
            return;
        }
        // Back in the list before it runs, so a task that removes itself during its step is really
        // gone afterwards. longForm steps first and adds later.
        idleList_->Add(entry);
        task->Step();
    };

    const uint8_t kind = task->GetKind();
    if (kind >= 7)
        return;
    // Kinds 4 to 6 are stepped on every turn, however long their last run took. Kinds 0 to 3 go on
    // to the pauses below.
    if (kind >= 4) {
        shortForm(true);
        return;
    }
    // The longer the last run, the longer the pause: over 10 seconds waits five minutes, over one
    // second waits one minute. Below that, kind 0 waits a flat second, and the others wait ten
    // times their run, so 250 ms gives 2500 ms. Runs of up to 100 ms wait for nothing but their
    // turn.
    if (d > 10000)
        longForm(300000);
    else if (d > 1000)
        longForm(60000);
    else if (kind == 0)
        shortForm(elapsed(1000));
    else if (d > 100)
        shortForm(elapsed(10 * d));
    else
        shortForm(true);
}

// ---- Notices

TzAPIBalloon *TQuendrixProgram::Balloon()
{
    if (!balloon_)
        balloon_ = std::make_unique<TzAPIBalloon>();
    return balloon_.get();
}

TPopupNotice *TQuendrixProgram::PopupNotice()
{
    // Made on first use and shared by later notices; the destructor deletes it.
    if (!popup_)
        popup_ = new TPopupNotice();
    return popup_.data();
}

QSystemTrayIcon *TQuendrixProgram::TrayIcon()
{
    if (!tray_) {
        // Nothing is stored in this case, so a tray that turns up later is found by a later call.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return nullptr;
        // A tray icon needs a picture to be seen, so a standard one steps in when the application
        // has none.
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
        tray_ = std::make_unique<QSystemTrayIcon>(icon);
        // The icon shows only while its balloon is up.
        QObject::connect(tray_.get(), &QSystemTrayIcon::messageClicked, [this] { tray_->hide(); });
        trayTimer_ = std::make_unique<QTimer>();
        // Fires once per start. ShowTrayBalloon starts it anew for each message.
        trayTimer_->setSingleShot(true);
        QObject::connect(trayTimer_.get(), &QTimer::timeout, [this] {
            if (tray_)
                tray_->hide();
        });
    }
    return tray_.get();
}

// Returns whether the control took part in the focus change and can be seen, not whether the
// balloon was shown: a disabled control gets its balloon and still gives false.
bool TQuendrixProgram::ShowControlBalloon(QWidget *control, const QString &title, const QString &text)
{
    if (!control)
        return false;
    // The control's page is brought up first, so that the balloon points at something visible.
    showPagesOf(control);
    TzAPIBalloon *b = Balloon();
    // The balloon is shared with ShowBalloonAt, so the close mode and icon have to be set on each
    // use.
    b->SetAutoCloseMode(acAction);
    b->SetBalloonIcon(bInfo);
    b->SetTitle(title);
    // replace changes its string in place, so it works on a copy of the caller's text.
    b->SetPromptText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    b->ShowAtControl(control);
    if (!control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return control->isVisible();
}

void TQuendrixProgram::ShowBalloonAt(int x, int y, const QString &title, const QString &text, int iconKind)
{
    TzAPIBalloon *b = Balloon();
    // Here the balloon closes after a time, since it belongs to a point on the screen and not to a
    // control.
    b->SetAutoCloseMode(acTimeOut);
    b->SetBalloonIcon(balloonIcon(iconKind));
    b->SetTitle(title);
    b->SetPromptText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    b->ShowAtPoint(x, y);
}

void TQuendrixProgram::ShowTrayBalloon(const QString &title, const QString &text, int iconKind)
{
    if (QSystemTrayIcon *tray = TrayIcon()) {
        // Qt shows a message only while the icon itself is visible, so show() comes first.
        // Starting the timer again gives a second message its full time, even if the first was
        // still up.
        tray->show();
        tray->showMessage(title, text, trayIcon(iconKind), kTrayBalloonMs);
        trayTimer_->start(kTrayBalloonMs);
        return;
    }
    // No tray on this desktop: the corner notice says it instead.
    ShowPopupNotice(title, text, QString(), 0);
}

int TQuendrixProgram::NotifyNewVersion(const TNewVersionInfo &info)
{
    // Version and description come from outside the program; cutting them to 40 and 255 characters
    // keeps the balloon to a bounded size.
    const QString version = info.Version.left(40);
    if (QString::compare(version, GetVersion(), Qt::CaseSensitive) > 0)
        ShowTrayBalloon(GetCaption() + QStringLiteral("新版推出"),
                        Format(QStringLiteral("版本%0:s\r\n%1:s"), {version, info.Description.left(255)}), 1);
    return 0;
}

int TQuendrixProgram::ShowPopupNotice(const QString &title, const QString &text, const QString &url, int)
{
    TPopupNotice *notice = PopupNotice();
    notice->SetTitle(title);
    notice->SetText(text);
    notice->SetURL(url);
    // The notice is reused, so link option and handler are set both ways. Otherwise a notice
    // without a link would still open the previous one's.
    if (url.isEmpty()) {
        notice->SetOptions(notice->Options() & ~msnAllowHyperlink);
        notice->OnURLClick = nullptr;
    } else {
        notice->SetOptions(notice->Options() | msnAllowHyperlink);
        notice->OnURLClick = [this](const QString &link) { OpenLink(link); };
    }
    return notice->ShowPopUp() ? 1 : 0;
}

// Follows the program's own links and ignores all others. "vantis:update" opens the update wizard
// in any letter case of "update", while the prefix must match exactly. Any other target is taken
// as a path within the open account book.
void TQuendrixProgram::OpenLink(const QString &link)
{
    static const QString prefix = QStringLiteral("vantis:");
    if (!link.startsWith(prefix, Qt::CaseSensitive))
        return;
    const QString target = link.mid(prefix.size());
    if (target.compare(QLatin1String("update"), Qt::CaseInsensitive) == 0) {
        // Prefers the program registered globally over this object, so the wizard opens through
        // whatever program is in charge.
        Ref<IProgram> program = GlobalProgram ? GlobalProgram : Ref<IProgram>(this);
        program->ShowUpdateWizard();
        return;
    }
    Ref<IAccountBookWindow> window = GetMainWindow();
    if (!window)
        return;
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    if (!book)
        return;
    Ref<IInterface> element = book->ResolvePath(target);
    // A path that leads to something that can't be viewed is dropped without a message. The same
    // goes for a missing window, book or route.
    if (!query<IViewElement>(element))
        return;
    if (Ref<IRoute> route = window->GetRoute())
        route->Go(element);
}

HResult TQuendrixProgram::ShowUpdateWizard()
{
    // The wizard's outcome isn't passed on; the result is S_OK however the user leaves it.
    TFmUpdateWizard::Execute(this);
    return S_OK;
}

} // namespace zq
