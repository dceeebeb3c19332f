#pragma once
// The program object: the process-wide services that every part reaches through
// GlobalProgram (message boxes and other dialogs, notices, value formatting, element selection,
// page-setup records, the web connection, resources, idle tasks, recent account books).
// The product's program object derives from it and fills in identity and factories.
#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/ElementIntf.h"
#include "framework/comm/LifeIntf.h"
#include "framework/comm/ProgramIntf.h"
#include "framework/comm/UniqueElement.h"
#include "widgets/UserMessages.h"

class QObject;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace zq {

class TLifeManager;
class TPopupNotice;
class TzAPIBalloon;
class TAccountBookElementShortCut;

class TQuendrixProgram : public TUniqueElement,
                         public IProgram,
                         public IProgramDialogs,
                         public IProgramQuestions,
                         public ISynchronizationAble
{
    ZQ_INTERFACES(TUniqueElement, IProgram, IProgramDialogs, IProgramQuestions, ISynchronizationAble)
public:
    TQuendrixProgram();

    // ---- IElement
    Guid GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override { return ApplicationTitle(); }
    QString GetHint() override { return GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("主程序"); }
    virtual QString GetDescription() { return QStringLiteral("配件进销存管理程序"); }

    // ---- IProgram
    int MessageBox(const QString &text, const QString &caption, int flags) override;
    bool ShowControlBalloon(QWidget *control, const QString &title, const QString &text) override;
    void ShowTrayBalloon(const QString &title, const QString &text, int iconKind) override;
    void ShowBalloonAt(int x, int y, const QString &title, const QString &text, int iconKind) override;
    int ShowPopupNotice(const QString &title, const QString &text, const QString &url, int reserved) override;
    QString FormatValue(int flags, const QVariant &value) override;
    Ref<IInterface> SelectElement(IInterface *source, const QString &searchText) override;
    Ref<IInterfaceList> SelectElements(IInterface *source, const QString &searchText) override;
    Ref<ICollection> NewSelectedRange(IInterfaceList *items, IInterface *cellSet) override;
    Ref<IImageListManager> GetImageListManager() override { return {}; }
    int WritePageSetup(const TPaperSetting &setting) override;
    int ReadPageSetup(TPaperSetting &setting) override;
    Ref<IWebSVRConnection> GetWebConnection() override;
    Ref<IProgressTaskCallback> NewProgressCallback() override { return {}; }
    QString GetUpdateUrl() override;
    void AddIdleTask(IIdleAdviseSink *task) override;
    void RemoveIdleTask(IIdleAdviseSink *task) override;
    QString GetRegistryKey() override = 0;
    QString GetUIModuleName() override { return QStringLiteral("UI.DLL"); }
    QString LoadHtmlResource(const QString &name) override;
    QString GetVersion() override = 0;
    Guid GetProgramID() override { return GetID(); }
    int32_t HashText(const QString &text) override;
    bool SameTextHash(const QString &text, IInterface *obj) override;
    HResult ShowAbout() override { return E_NOTIMPL; }
    HResult ShowOptions() override { return E_NOTIMPL; }
    HResult ShowUpdateWizard() override;
    HResult TestAccountBook(const AccountBookAddress &address) override;
    int NotifyNewVersion(const TNewVersionInfo &info) override;
    Ref<IInterfaceList> GetRecentAccountBooks() override;
    Ref<ISqlAccountBookElement> OpenAccountBook(const AccountBookAddress &, IProgressTaskCallback *) override
    {
        return {};
    }
    AccountBookAddress GetDefaultAccountBook() override;
    Ref<IAccountBookWindow> GetMainWindow() override { return mainWindow_; }
    void SetMainWindow(IAccountBookWindow *window) override { mainWindow_ = window; }

    // ---- IProgramDialogs
    void SetDialogAnswerer(IDialogAnswerer *answerer) override { answerer_ = answerer; }
    Ref<IDialogAnswerer> GetDialogAnswerer() override { return answerer_; }

    // ---- IProgramQuestions
    int AnswerQuestion(TUserMessage &question) override;
    // Without a dialog: the stored setting over the caller's.
    int EditPageSetup(TPaperSetting &setting) override;

    // A one-line text box; true and the typed text on OK (the dialog answerer answers first).
    bool InputQuery(const QString &caption, const QString &prompt, QString &value);

    // ---- ISynchronizationAble: the program object has nothing to load or store.
    HResult Synchronize(int direction, IProgressTaskCallback *) override
    {
        return direction == 1 ? S_FALSE : S_OK;
    }
    int GetState() override { return ssLoaded; }
    void SetState(int) override {}
    bool IsOutdated() override { return false; }

    // ---- Further operations
    // Follows an internal "vantis:" link; anything else is ignored.
    virtual void OpenLink(const QString &link);
    virtual Ref<TAccountBookElementShortCut> CreateAccountBookShortCut(const AccountBookAddress &address);
    // The resource library file that GetUIModuleName names, in the program's folder.
    virtual QString GetUIModulePath();
    // The title of the application, the caption of its message boxes.
    QString ApplicationTitle() const;
    Ref<ILifeManager> GetLifeManager();

    // ---- Idle scheduler
    // The clock of the scheduler (milliseconds, wrapping at 32 bits) and the test of waiting
    // input; both replaceable so that the scheduler can be stepped by hand.
    void SetTickSource(std::function<uint32_t()> ticks) { ticks_ = std::move(ticks); }
    void SetInputWaiting(std::function<bool()> probe) { inputWaiting_ = std::move(probe); }
    // One tick of the scheduler: at most one step of one task.
    void IdleTimerTick();
    bool IsIdleTimerActive() const;
    Ref<IInterfaceList> GetIdleTasks() const { return idleList_; }
    static constexpr int IdleIntervalMs = 500;
    // Input counts as waiting this long after the last key, click or mouse move.
    static constexpr int InputQuietMs = 200;

    // ---- The shared notice components (created on first use)
    TzAPIBalloon *Balloon();
    TPopupNotice *PopupNotice();
    // Null where the desktop has no tray: tray notices then use the pop-up notice.
    QSystemTrayIcon *TrayIcon();
    QWidget *SmartTagButton() const { return smartTag_.data(); }

    QString className() const override { return QStringLiteral("TQuendrixProgam"); }

protected:
    ~TQuendrixProgram() override;
    // Shows the selection dialog; the base has none and answers through the answerer only.
    // multiple: several may be chosen; hits: the search hits to list instead of the source.
    virtual Ref<IInterfaceList> RunSelectDialog(IInterface *source, const QString &searchText, bool multiple,
                                                IInterfaceList *hits, IProgressTaskCallback *progress);
    // Loads the sub-folders of a folder, depth first.
    void LoadFolderTree(IInterface *folder, IProgressTaskCallback *progress);

private:
    Ref<IInterfaceList> select(IInterface *source, const QString &searchText, bool multiple,
                               Ref<IInterface> *single);
    QWidget *dialogParent() const;
    uint32_t now() const;
    bool inputWaiting() const;
    void dropTask(int index);

    Ref<IDialogAnswerer> answerer_;
    Ref<IAccountBookWindow> mainWindow_;
    Ref<TLifeManager> lifeManager_;
    Ref<IWebSVRConnection> webConnection_;
    Ref<IInterfaceList> idleList_;
    std::unique_ptr<QTimer> idleTimer_;
    std::unique_ptr<QObject> inputWatch_;
    std::function<uint32_t()> ticks_;
    std::function<bool()> inputWaiting_;
    std::unique_ptr<TzAPIBalloon> balloon_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QTimer> trayTimer_;
    QPointer<TPopupNotice> popup_;
    QPointer<QWidget> smartTag_;
};

} // namespace zq
