#pragma once
// The framework's interfaces: account books, users, the program and its main window.
#include "ElementIntf.h"
#include "LifeIntf.h"
#include "NavigationIntf.h"

namespace zq {

// ---- Account books, users, program and main window (methods where they are built) ----------

struct IDataConn : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{2AD47575-554A-4952-8EC3-14B02FAC6415}")
};
struct IAccountBookElement : IElement
{
    ZQ_IID(IElement, "{E2DBA7FF-2A11-4092-9008-0FB78FBC4366}")
    virtual bool IsOwnDatabase() = 0;
    virtual QString GetVersion() = 0;
    virtual QString GetAccountBookAddress() = 0;
};
struct IAccountElement : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{53C75852-5B76-4473-A923-CC670E85BF62}")
    virtual Ref<ISqlAccountBookElement> GetAccountBook() = 0;
    virtual QString GetWideUserName() = 0;
    virtual QString GetNikeName() = 0;
    virtual QString GetUserName() = 0;
    virtual QString GetDisplayName() = 0; // the nick name, or the user name when it is empty
    virtual int GetStatus() = 0;
    virtual Ref<IInterfaceList> GetAuthorityList() = 0;
    // False for a negative bit; true when the user holds no entry for the right or the bit lies
    // beyond its actions; otherwise that bit of the user's mask.
    virtual bool HasRight(const Guid &right, int bit) = 0;
    // 0 changed, 1 the old password did not match, E_FAIL the statement failed.
    virtual HResult ChangePassword(const QString &oldPassword, const QString &newPassword) = 0;
    virtual HResult ResetPassword(const QString &newPassword) = 0;
    virtual int GetFrequency() = 0;
};
struct ISqlAccountElement : IElement
{
    ZQ_IID(IElement, "{3532F7AC-27FA-40A5-A3A4-D72B7BC65944}")
};
// GetID is the IID of the document the entry was read for.
struct ILogItem : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{601D0728-5703-4779-896E-D36CC728002A}")
    virtual Guid GetUserID() = 0;
    virtual QString GetUserName() = 0;
    virtual double GetTime() = 0; // TDateTime
    virtual QString GetHtml() = 0;
};
struct IMyCompanyElement : IElement
{
    ZQ_IID(IElement, "{D2D5D268-97B3-4FC4-9339-79F930720F47}")
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    virtual QString GetCompanyName() = 0;
    virtual QString GetEmployees() = 0; // one name a line
    virtual QString GetPhone() = 0;
    virtual QString GetFax() = 0;
    virtual QString GetAddress() = 0;
    virtual QString GetTaxCode() = 0;
    virtual QString GetBankOfDeposit() = 0;
    virtual QString GetBankAccount() = 0;
    virtual QString GetBankLine() = 0;
    virtual Currency GetInitialMoney() = 0;
    // In memory only; the caller saves the record.
    virtual void SetInitialMoney(const Currency &money) = 0;
};
// A counterpart of documents: a customer, a provider or an other business unit.
struct IOrganElement : IHrefElement
{
    ZQ_IID(IHrefElement, "{8855A4B0-07B9-4BD1-B2BB-D9FB3999A7B5}")
    virtual QString GetAnchorHtml() = 0;
    virtual QString GetOrganName() = 0;
    virtual QString GetPhone() = 0;
    virtual QString GetAddress() = 0;
    virtual int GetOrganType() = 0; // 0 customer, 1 provider, 2 other business unit
};
// The 16-pixel icons of all elements.
struct IImageListManager : IInterface
{
    ZQ_IID(IInterface, "{BAD6137A-ED5B-468B-BCE9-B5AEFA3E1564}")
    // Built on first request; empty without the resource library.
    virtual QList<QPixmap> GetImageList() = 0;
    // -1 when the element has no icon.
    virtual int GetImageIndex(IInterface *element) = 0;
};
// Events named by GUIDs; signalling one that was not registered does nothing.
struct IWaitAbleEvents : IInterface
{
    ZQ_IID(IInterface, "{66B24AB8-DFC2-44AB-AE0B-F82A33F46EF6}")
    virtual bool HasEvent(const Guid &id) = 0;
    virtual bool IsSignalled(const Guid &id) = 0;
    virtual void SetEvent(const Guid &id) = 0;
};
// A text that remembers the hash of the text it was parsed from.
struct ITextHashAble : IInterface
{
    ZQ_IID(IInterface, "{1F8677F8-A64E-4667-A687-B39C8411241D}")
    virtual int32_t GetTextHash() = 0;
};

struct TPaperSetting;
struct IWebSVRConnection;
struct IAccountBookWindow;

// "JET4:<file>" or "SRV:<server>|<database>".
using AccountBookAddress = QString;

// What the update check found: the version text (at most 40 characters) and its description
// (at most 255).
struct TNewVersionInfo
{
    QString Version;
    QString Description;
};

// Message-box flags and results of the classic desktop API, which every caller passes.
enum TMessageBoxFlags : int {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200
};
enum TMessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

// The process-wide service object that every part calls (through GlobalProgram).
struct IProgram : IElement
{
    ZQ_IID(IElement, "{54F7CD9D-FE78-44A3-ABB9-9E135C4D57DE}")
    // Modal box of the application; answers the pressed button (TMessageBoxResult).
    virtual int MessageBox(const QString &text, const QString &caption, int flags) = 0;
    // Balloon at the control, which then gets the focus; answers whether it took it.
    virtual bool ShowControlBalloon(QWidget *control, const QString &title, const QString &text) = 0;
    // Icon kinds: 0 none, 1 information, 2 warning, 3 error; anything else information.
    virtual void ShowTrayBalloon(const QString &title, const QString &text, int iconKind) = 0;
    virtual void ShowBalloonAt(int x, int y, const QString &title, const QString &text, int iconKind) = 0;
    virtual int ShowPopupNotice(const QString &title, const QString &text, const QString &url,
                                int reserved) = 0;
    // Display text of a value under the cell flags.
    virtual QString FormatValue(int flags, const QVariant &value) = 0;
    // Source: a folder or a collection; null when cancelled or nothing is chosen.
    virtual Ref<IInterface> SelectElement(IInterface *source, const QString &searchText) = 0;
    virtual Ref<IInterfaceList> SelectElements(IInterface *source, const QString &searchText) = 0;
    virtual Ref<ICollection> NewSelectedRange(IInterfaceList *items, IInterface *cellSet) = 0;
    virtual Ref<IImageListManager> GetImageListManager() = 0;
    virtual int WritePageSetup(const TPaperSetting &setting) = 0;
    // Reads the stored values over the caller's defaults.
    virtual int ReadPageSetup(TPaperSetting &setting) = 0;
    virtual Ref<IWebSVRConnection> GetWebConnection() = 0;
    virtual Ref<IProgressTaskCallback> NewProgressCallback() = 0;
    virtual QString GetUpdateUrl() = 0;
    virtual void AddIdleTask(IIdleAdviseSink *task) = 0;
    virtual void RemoveIdleTask(IIdleAdviseSink *task) = 0;
    virtual QString GetRegistryKey() = 0;
    virtual QString GetUIModuleName() = 0;
    // Empty when the resource library or the template is missing.
    virtual QString LoadHtmlResource(const QString &name) = 0;
    virtual QString GetVersion() = 0;
    virtual Guid GetProgramID() = 0;
    virtual int32_t HashText(const QString &text) = 0;
    virtual bool SameTextHash(const QString &text, IInterface *obj) = 0;
    virtual HResult ShowAbout() = 0;
    virtual HResult ShowOptions() = 0;
    virtual HResult ShowUpdateWizard() = 0;
    // 0 the book opened, 1 it did not.
    virtual HResult TestAccountBook(const AccountBookAddress &address) = 0;
    virtual int NotifyNewVersion(const TNewVersionInfo &info) = 0;
    virtual Ref<IInterfaceList> GetRecentAccountBooks() = 0;
    virtual Ref<ISqlAccountBookElement> OpenAccountBook(const AccountBookAddress &address,
                                                        IProgressTaskCallback *progress) = 0;
    virtual AccountBookAddress GetDefaultAccountBook() = 0;
    virtual Ref<IAccountBookWindow> GetMainWindow() = 0;
    virtual void SetMainWindow(IAccountBookWindow *window) = 0;
};
struct IViewWindow : IInterface
{
    ZQ_IID(IInterface, "{D5C82697-A660-4A23-8749-9953E2686ECC}")
    virtual Ref<IRoute> GetRoute() = 0;
    virtual Ref<IRoute> GetFocusRoute() = 0;
    virtual HResult RefreshView() = 0;
    virtual Ref<IProgram> GetProgram() = 0;
    virtual Ref<IProgressTaskCallback> GetProgressCallback() = 0;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void SetSummaryText(const QString &text) = 0;
};
struct IAccountBookWindow : IViewWindow
{
    ZQ_IID(IViewWindow, "{26C673DA-2399-4DF6-9C5B-DA055935CF59}")
    virtual QWidget *GetForm() = 0;
    virtual Ref<IInterface> GetSelectedElement() = 0;
    virtual void ShowBalloon(const QString &title, const QString &text, int iconKind) = 0;
    virtual void Logout() = 0;
    // The logged-in book; null when none.
    virtual Ref<ISqlAccountBookElement> GetAccountBook() = 0;
    virtual void Login(Ref<ISqlAccountBookElement> &book) = 0;
};
// One page of the main window's task panel.
struct ITaskBar : IInterface
{
    ZQ_IID(IInterface, "{8E85E627-BA44-4051-B6C7-75319E60F742}")
    virtual void SaveState() = 0;
    virtual void LoadState() = 0;
    virtual void CurrentChanged() = 0;
    virtual QString GetCaption() = 0;
    // Moves the page's control into parent (taking every other control off it).
    virtual void ShowIn(QWidget *parent) = 0;
};
// The pages of a session; Detach gives the controls back before the list is released.
struct IBarList : IInterface
{
    ZQ_IID(IInterface, "{F99A18CE-B8D1-4F9F-A268-87277CC7168C}")
    virtual void Detach() = 0;
    virtual int GetCount() = 0;
    virtual Ref<ITaskBar> GetBar(int index) = 0; // null outside the pages
};
struct ITaskPanel : IInterface
{
    ZQ_IID(IInterface, "{B207C98F-7EE1-49DA-8889-3DE40825F69C}")
    virtual void CurrentChanged() = 0;
    virtual void SaveState() = 0;
    virtual void LoadState() = 0;
    virtual void SetBarList(IBarList *bars) = 0;
    virtual void SetActivePage(int index) = 0;
};

} // namespace zq
