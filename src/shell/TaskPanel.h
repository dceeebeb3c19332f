#pragma once
// The task panel on the left of the main window: the navigation tree, the search page, the
// buttons that start a new document and the short-message page, one ITaskBar each.
#include <functional>
#include <memory>

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "framework/comm/LifeIntf.h"
#include "framework/comm/ProgramIntf.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace zq {

class TFrmSmsPage;

// The tree control of the navigation page. The folder tree control plugs in through
// SetFolderViewFactory; the built-in one lists the folders' children as plain nodes.
class TFolderViewBase : public QWidget
{
public:
    using QWidget::QWidget;
    // Builds the tree from the root folder (null clears it).
    virtual void SetRootNode(const Ref<IInterface> &root, IProgressTaskCallback *progress) = 0;
    // Selects the first node holding element without opening it; false when none holds it.
    virtual bool SelectElement(IInterface *element) = 0;
    // The element of the selected node.
    virtual Ref<IInterface> SelectedElement() = 0;
    // Called when the user opens a node.
    std::function<void(const Ref<IInterface> &element)> OnOpenNode;
};
using TFolderViewFactory = std::function<TFolderViewBase *(QWidget *parent)>;
void SetFolderViewFactory(TFolderViewFactory factory);

// The new-document commands: caption, hint and the manager (also the GUID of its rights item).
struct TNewDocumentAction
{
    const char16_t *Name;
    const char16_t *Caption;
    const char16_t *Hint;
    Guid Manager;
    // The rights item whose new right shows the button; null: the manager's own.
    Guid Right = {};
};
const QList<TNewDocumentAction> &NewDocumentActions();

class TFrmTaskPanel : public QWidget
{
public:
    TFrmTaskPanel();
    ~TFrmTaskPanel() override;

    void SetMainWindow(IAccountBookWindow *window);
    // Gives the page controls back to the frame's own pages.
    void DetachPages();
    // The control of page index (0..3).
    QWidget *PageControl(int index) const;

    // Navigation page.
    void RebuildTree();
    void OpenNodeElement(const Ref<IInterface> &element);
    void SelectCurrentNode();

    // Search page: sub-page 0 documents, 1 base data.
    int SearchPageIndex() const;
    void SetSearchPageIndex(int index);
    void FillSearchRange();
    QListWidget *SearchRange() const { return searchRange_; }
    // The custom range switch: when on, only the checked document kinds are searched.
    QPushButton *SearchRangeDesign() const { return rangeLink_; }
    QComboBox *CbOP() const { return cbOp_; }
    QLineEdit *EVoucherSN() const { return voucherSN_; }
    QLineEdit *EIndexWord() const { return indexWord_; }
    // The base-data range: parts, customers, providers, store rooms.
    QRadioButton *EBaseRange(int index) const { return baseRange_.value(index); }
    QPushButton *BtBeginSearch() const { return beginSearch_; }
    // The two searches; the hits become the window's current element.
    void SearchVoucher();
    void SearchBaseInfo();

    // New-document page: one button per document kind the user may create, by rights group.
    void RebuildInputButtons();
    // Runs the new-document command of a manager.
    void NewDocument(const Guid &manager);

    // Short-message page.
    TFrmSmsPage *SmsPage() const { return sms_; }

private:
    QWidget *buildSearchPage();
    Ref<ISqlAccountBookElement> book() const;

    WeakRef<IAccountBookWindow> window_;
    QStackedWidget *sheets_;
    QWidget *pages_[4] = {};
    TFolderViewBase *tree_ = nullptr;
    QStackedWidget *searchPages_ = nullptr;
    QRadioButton *searchVoucher_ = nullptr;
    QRadioButton *searchBase_ = nullptr;
    QListWidget *searchRange_ = nullptr;
    QPushButton *rangeLink_ = nullptr;
    QList<QRadioButton *> baseRange_;
    QPushButton *beginSearch_ = nullptr;
    QComboBox *cbOp_ = nullptr;
    QLineEdit *voucherSN_ = nullptr;
    QLineEdit *indexWord_ = nullptr;
    QVBoxLayout *inputLayout_ = nullptr;
    QWidget *inputPage_ = nullptr;
    TFrmSmsPage *sms_ = nullptr;
};

class TBarList : public TInterfacedObject, public IBarList
{
    ZQ_INTERFACES(TInterfacedObject, IBarList)
public:
    TBarList();
    // Gives the frame its window and creates the four pages.
    void SetWindow(IAccountBookWindow *window);

    void Detach() override;
    int GetCount() override { return 4; }
    Ref<ITaskBar> GetBar(int index) override;

    TFrmTaskPanel *Frame() const { return frame_.get(); }
    QString className() const override { return QStringLiteral("TBarList"); }

protected:
    ~TBarList() override;

private:
    std::unique_ptr<TFrmTaskPanel> frame_;
    Ref<ITaskBar> bars_[4];
};

// One page of the panel; the behaviour differs by page number.
class TTaskBar : public TInterfacedObject, public ITaskBar
{
    ZQ_INTERFACES(TInterfacedObject, ITaskBar)
public:
    TTaskBar(int index, TFrmTaskPanel *frame) : index_(index), frame_(frame) {}
    void SaveState() override;
    void LoadState() override;
    void CurrentChanged() override;
    QString GetCaption() override;
    void ShowIn(QWidget *parent) override;
    QString className() const override;

private:
    int index_;
    QPointer<TFrmTaskPanel> frame_;
};

} // namespace zq
