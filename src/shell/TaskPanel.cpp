/*
 * Builds four pages, a navigation tree, a search form, buttons for new documents and the
 * short-message form, and lends them to whatever parent a task bar is shown in. TFrmTaskPanel owns
 * the pages and keeps a sheet for each; the bars made by TBarList share that one frame and differ
 * by index. ShowIn refreshes a page and moves it to the new parent, and DetachPages brings the
 * pages home. Opening a node, searching and creating a document lead to the route of the main
 * window, which is held weakly, so these actions do nothing once it is gone.
 */
#include "TaskPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Option.h"
#include "SmsPage.h"
#include "documents/DocumentKinds.h"
#include "widgets/UserMessages.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/ElementList.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/ListItemCollection.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/UniqueElement.h"

namespace zq {

namespace {

QString captionOf(IInterface *element)
{
    Ref<IElement> e = query<IElement>(element);
    return e ? e->GetCaption() : QString();
}

// Children of a folder-like element, loaded first when they can be.
Ref<IInterfaceList> childrenOf(IInterface *element, IProgressTaskCallback *progress)
{
    // An element that offers both interfaces is read as a simple folder. A null result means that
    // there is nothing to list, and fill then adds no nodes.
    if (Ref<ISimpleFolder> folder = query<ISimpleFolder>(element)) {
        if (Ref<ISynchronizationAble> sync = folder->GetSynchronization())
            EnsureSynchronized(sync.get(), progress);
        return folder->GetItems();
    }
    if (Ref<ICollection> list = query<ICollection>(element)) {
        if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(element))
            EnsureSynchronized(sync.get(), progress);
        return list->GetItems();
    }
    return {};
}

// Decides what becomes a tree node: other children, such as single records, are left out of the
// navigation.
bool isFolderLike(IInterface *element)
{
    return query<ISimpleFolder>(element) || query<IFolder>(element);
}

// The built-in tree: one node per folder, opened on demand.
class TPlainFolderView : public TFolderViewBase
{
public:
    explicit TPlainFolderView(QWidget *parent) : TFolderViewBase(parent), tree_(new QTreeWidget(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tree_);
        tree_->setHeaderHidden(true);
        // The click signal also covers a click on the node that is already current, where
        // currentItemChanged stays silent; currentItemChanged covers moves by keyboard.
        connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { open(item); });
        connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
            // Selections made by code must not navigate: quiet_ shuts out SelectElement, and the
            // focus test shuts out changes that do not come from a user working in the tree.
            if (!quiet_ && tree_->hasFocus())
                open(item);
        });
    }

    void SetRootNode(const Ref<IInterface> &root, IProgressTaskCallback *progress) override
    {
        tree_->clear();
        // The keys are the items that clear() has just deleted. A key left behind could match a
        // new item at the same address and yield the wrong element.
        elements_.clear();
        if (!root)
            return;
        QTreeWidgetItem *top = add(nullptr, root);
        // Loads just the folders directly below the root; deeper levels are added when open visits
        // their parent.
        fill(top, progress);
        top->setExpanded(true);
        if (top->childCount() > 0)
            top->child(0)->setExpanded(true);
    }

    // Finds only elements that already have a node, so a folder below a branch not yet opened
    // gives false and leaves the selection alone.
    bool SelectElement(IInterface *element) override
    {
        for (auto it = elements_.cbegin(); it != elements_.cend(); ++it) {
            if (SameElement(it.value().get(), element)) {
                quiet_ = true;
                tree_->setCurrentItem(it.key());
                quiet_ = false;
                return true;
            }
        }
        return false;
    }

    // Null when no node is current, because the map then has no entry for the key.
    Ref<IInterface> SelectedElement() override { return elements_.value(tree_->currentItem()); }

private:
    // A null parent makes a top-level node. The map entry holds a reference, which keeps the
    // element alive for as long as the node is listed.
    QTreeWidgetItem *add(QTreeWidgetItem *parent, const Ref<IInterface> &element)
    {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, captionOf(element.get()));
        elements_.insert(item, element);
        return item;
    }

    void fill(QTreeWidgetItem *item, IProgressTaskCallback *progress)
    {
        // Existing children mark the node as loaded. A folder without sub-folders is asked again
        // at each visit, so folders added to it later can still appear.
        if (item->childCount() > 0)
            return;
        Ref<IInterfaceList> items = childrenOf(elements_.value(item).get(), progress);
        if (!items)
            return;
        for (int i = 0; i < items->GetCount(); ++i)
            if (isFolderLike(items->Get(i).get()))
                add(item, items->Get(i));
    }

    void open(QTreeWidgetItem *item)
    {
        // currentItemChanged passes null when the tree loses its current item, for example when it
        // is cleared.
        if (!item)
            return;
        const Ref<IInterface> element = elements_.value(item);
        if (OnOpenNode)
            OnOpenNode(element);
        // A folder node gets its sub-folders once.
        fill(item, nullptr);
    }

    QTreeWidget *tree_;
    QHash<QTreeWidgetItem *, Ref<IInterface>> elements_;
    bool quiet_ = false;
};

// Empty by default, in which case the panel makes a TPlainFolderView.
TFolderViewFactory &folderViewFactory()
{
    static TFolderViewFactory factory;
    return factory;
}

constexpr Guid kRootTreeNode = GUID_RootTreeNode;

} // namespace

// The factory is read in the constructor of TFrmTaskPanel, so it has to be set before the panel is
// made; an existing panel keeps its tree.
void SetFolderViewFactory(TFolderViewFactory factory)
{
    folderViewFactory() = std::move(factory);
}

// The result refers to one static list that the next call empties and fills again, so callers must
// not keep the reference or its entries across calls.
const QList<TNewDocumentAction> &NewDocumentActions()
{
    // Read again from the registry at every call (on the main thread), which tests may change.
    static QList<TNewDocumentAction> actions;
    actions.clear();
    for (const TDocumentKind &kind : DocumentKinds()) {
        if (!kind.NewName)
            continue;
        // Right is not given here and stays null, which makes RebuildInputButtons test the right
        // of the manager itself. The retail entry below names both: it is made by the retail
        // record but shown by the right to sales issues.
        actions.append({kind.NewName, kind.NewCaption, kind.NewHint, kind.Book.Manager});
        // Counter sales: shown to whoever may write sales issues.
        if (kind.Book.Manager == GUID_OutStoreRoomManager)
            actions.append({u"acRetail", u"零售单", u"柜台零售,只在本次打开帐套期间保留,不计入库存和往来账",
                            GUID_RetailRecord, GUID_OutStoreRoomManager});
    }
    actions.append({u"AcAccount", u"登陆账户", u"新增本系统使用者账户", GUID_AllAccount});
    return actions;
}

// ---- TFrmTaskPanel -------------------------------------------------------------------------------------

TFrmTaskPanel::TFrmTaskPanel() : sheets_(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheets_);

    // Navigation.
    tree_ = folderViewFactory() ? folderViewFactory()(nullptr) : nullptr;
    // Also reached when a factory is set but returns null, so tree_ can be used without a test
    // afterwards.
    if (!tree_)
        tree_ = new TPlainFolderView(nullptr);
    tree_->OnOpenNode = [this](const Ref<IInterface> &element) { OpenNodeElement(element); };
    pages_[0] = tree_;

    pages_[1] = buildSearchPage();

    // New documents.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    inputPage_ = new QWidget;
    inputLayout_ = new QVBoxLayout(inputPage_);
    inputLayout_->setContentsMargins(4, 4, 4, 4);
    inputLayout_->setSpacing(4);
    // This stretch has to stay the last item: RebuildInputButtons inserts its groups in front of
    // it and spares it when clearing.
    inputLayout_->addStretch(1);
    scroll->setWidget(inputPage_);
    pages_[2] = scroll;

    // The page gets a function that locks the weak reference at each call, so it follows
    // SetMainWindow and does not keep a closed window alive.
    sms_ = new TFrmSmsPage([this] { return window_.lock(); });
    pages_[3] = sms_;

    // The sheet stays in the stack when its page is lent out, so sheet i remains the home of page
    // i and DetachPages can find it by index.
    for (QWidget *page : pages_) {
        auto *sheet = new QWidget;
        auto *l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(page);
        sheets_->addWidget(sheet);
    }
}

// Pages still in their sheets are left to Qt, which deletes children with their parent.
TFrmTaskPanel::~TFrmTaskPanel()
{
    // Pages shown by the window are deleted with the frame too.
    for (QWidget *page : pages_)
        if (page && !sheets_->isAncestorOf(page))
            delete page;
}

// Sub-page 0 searches documents and sub-page 1 master data. These numbers are also what
// SearchPageIndex returns and the options store.
QWidget *TFrmTaskPanel::buildSearchPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    searchVoucher_ = new QRadioButton(QStringLiteral("单据"));
    searchBase_ = new QRadioButton(QStringLiteral("基本信息"));
    searchVoucher_->setChecked(true);
    layout->addWidget(searchVoucher_);
    layout->addWidget(searchBase_);

    searchPages_ = new QStackedWidget;
    auto *voucher = new QWidget;
    voucher->setObjectName(QStringLiteral("SrchVoucher"));
    auto *v = new QVBoxLayout(voucher);
    auto *rangeLink = rangeLink_ = new QPushButton(QStringLiteral("自定义搜索范围 >>"));
    rangeLink->setFlat(true);
    rangeLink->setCheckable(true);
    searchRange_ = new QListWidget;
    searchRange_->hide();
    connect(rangeLink, &QPushButton::toggled, this, [this, rangeLink](bool checked) {
        rangeLink->setText(checked ? QStringLiteral("自定义搜索范围 <<")
                                   : QStringLiteral("自定义搜索范围 >>"));
        searchRange_->setVisible(checked);
    });
    v->addWidget(rangeLink);
    v->addWidget(searchRange_);
    v->addWidget(new QLabel(QStringLiteral("单据编号")));
    cbOp_ = new QComboBox;
    // SearchVoucher recognises the second entry by its text, so a change of wording here has to be
    // made there too, or partial matching is lost.
    cbOp_->addItems({QStringLiteral("等于"), QStringLiteral("包含")});
    cbOp_->setCurrentIndex(1);
    v->addWidget(cbOp_);
    voucherSN_ = new QLineEdit;
    v->addWidget(voucherSN_);
    v->addStretch(1);

    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("SrchBaseInf"));
    auto *b = new QVBoxLayout(base);
    b->addWidget(new QLabel(QStringLiteral("索引文字或拼音缩写")));
    indexWord_ = new QLineEdit;
    b->addWidget(indexWord_);
    auto *range = new QGroupBox(QStringLiteral("类型"));
    auto *r = new QVBoxLayout(range);
    // The order has to match the GUID table in SearchBaseInfo, which takes the list at the
    // position of the checked button.
    for (const char16_t *text : {u"配件目录", u"客户目录", u"供货商目录", u"库房目录"}) {
        baseRange_ << new QRadioButton(QString::fromUtf16(text));
        r->addWidget(baseRange_.last());
    }
    b->addWidget(range);
    b->addStretch(1);

    searchPages_->addWidget(voucher);
    searchPages_->addWidget(base);
    layout->addWidget(searchPages_);
    beginSearch_ = new QPushButton(QStringLiteral("开始搜索"));
    beginSearch_->setObjectName(QStringLiteral("btBeginSearch"));
    layout->addWidget(beginSearch_);
    // The button runs the search of the sub-page shown; Enter in either box runs its own.
    connect(beginSearch_, &QPushButton::clicked, this,
            [this] { searchPages_->currentIndex() == 0 ? SearchVoucher() : SearchBaseInfo(); });
    connect(voucherSN_, &QLineEdit::returnPressed, this, [this] { SearchVoucher(); });
    connect(indexWord_, &QLineEdit::returnPressed, this, [this] { SearchBaseInfo(); });
    // A switch between the two radio buttons emits toggled for both; only the one turned on picks
    // the page.
    connect(searchVoucher_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            searchPages_->setCurrentIndex(0);
    });
    connect(searchBase_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            searchPages_->setCurrentIndex(1);
    });
    return page;
}

Ref<ISqlAccountBookElement> TFrmTaskPanel::book() const
{
    Ref<IAccountBookWindow> window = window_.lock();
    return window ? window->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

// Null brings the pages back and empties the tree before the window is let go.
void TFrmTaskPanel::SetMainWindow(IAccountBookWindow *window)
{
    if (!window)
        DetachPages();
    window_ = WeakRef<IAccountBookWindow>(window);
}

QWidget *TFrmTaskPanel::PageControl(int index) const
{
    return index >= 0 && index < 4 ? pages_[index] : nullptr;
}

void TFrmTaskPanel::DetachPages()
{
    // Emptying the tree drops its references to elements of the book, which would otherwise
    // outlive the detaching.
    tree_->SetRootNode({}, nullptr);
    for (int i = 0; i < 4; ++i) {
        QWidget *sheet = sheets_->widget(i);
        // Pages that are already at home are skipped. setParent hides a moved page, and ShowIn
        // makes it visible again the next time.
        if (pages_[i] && pages_[i]->parentWidget() != sheet) {
            pages_[i]->setParent(sheet);
            sheet->layout()->addWidget(pages_[i]);
        }
    }
    window_ = WeakRef<IAccountBookWindow>();
}

// A root that cannot be resolved or is no simple folder gives an empty tree. The selection is
// restored last, since it needs the new nodes.
void TFrmTaskPanel::RebuildTree()
{
    Ref<ISqlAccountBookElement> b = book();
    Ref<IAccountBookWindow> window = window_.lock();
    Ref<IInterface> root = b ? b->ResolvePath(kRootTreeNode.toString()) : Ref<IInterface>();
    if (!query<ISimpleFolder>(root))
        root = nullptr;
    // The callback reference returned here is a temporary that lives to the end of the full
    // expression, so the bare pointer stays valid for the whole SetRootNode call.
    tree_->SetRootNode(root, window ? window->GetProgressCallback().get() : nullptr);
    SelectCurrentNode();
}

void TFrmTaskPanel::OpenNodeElement(const Ref<IInterface> &element)
{
    Ref<IAccountBookWindow> window = window_.lock();
    if (!window || !element)
        return;
    Ref<IRoute> route = window->GetRoute();
    if (!route)
        return;
    Ref<IInterface> current;
    route->GetCurrent(current);
    // Stops a second trip to the element already shown, for example when a click reports the same
    // node twice.
    if (SameElement(current.get(), element.get()))
        return;
    // Elements that cannot be viewed are not navigated to, though the tree still adds their
    // sub-folders.
    if (query<IViewElement>(element))
        route->Go(element);
}

// The counterpart of OpenNodeElement: here the tree follows the route. SelectElement works
// quietly, so no navigation comes back, and an element without a node leaves the old selection in
// place.
void TFrmTaskPanel::SelectCurrentNode()
{
    Ref<IAccountBookWindow> window = window_.lock();
    Ref<IRoute> route = window ? window->GetRoute() : Ref<IRoute>();
    if (!route)
        return;
    Ref<IInterface> current;
    route->GetCurrent(current);
    if (current && !SameElement(tree_->SelectedElement().get(), current.get()))
        tree_->SelectElement(current.get());
}

int TFrmTaskPanel::SearchPageIndex() const
{
    return searchPages_->currentIndex();
}

void TFrmTaskPanel::SetSearchPageIndex(int index)
{
    // The stored index may be out of range; it then falls back to the document search.
    if (index < 0 || index > 1)
        index = 0;
    (index == 0 ? searchVoucher_ : searchBase_)->setChecked(true);
    // Set directly as well, because setChecked on a button that is already checked emits no
    // toggled.
    searchPages_->setCurrentIndex(index);
}

// Lists the voucher managers in the order of the top elements, which SearchVoucher relies on. A
// refill checks the entries again, so earlier choices are lost.
void TFrmTaskPanel::FillSearchRange()
{
    searchRange_->clear();
    Ref<ISqlAccountBookElement> b = book();
    Ref<IInterfaceList> top = b ? b->GetTopElements() : Ref<IInterfaceList>();
    if (!top)
        return;
    for (int i = 0; i < top->GetCount(); ++i)
        if (Ref<IVoucherManager> manager = query<IVoucherManager>(top->Get(i))) {
            auto *item = new QListWidgetItem(manager->GetCaption(), searchRange_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
}

void TFrmTaskPanel::SearchVoucher()
{
    Ref<IAccountBookWindow> window = window_.lock();
    Ref<ISqlAccountBookElement> b = book();
    Ref<IRoute> route = window ? window->GetRoute() : Ref<IRoute>();
    Ref<IInterfaceList> top = b ? b->GetTopElements() : Ref<IInterfaceList>();
    if (!route || !top)
        return;
    // Range entries and managers are matched by position.
    const bool custom = rangeLink_->isChecked();
    Ref<IInterfaceList> managers = newInterfaceList();
    int position = 0;
    for (int i = 0; i < top->GetCount(); ++i) {
        if (!query<IVoucherManager>(top->Get(i)))
            continue;
        // position advances for managers alone and in both modes. With the top elements folder, A,
        // folder, B, manager A belongs to entry 0 and B to entry 1. In a custom range a manager
        // without an entry is left out.
        QListWidgetItem *entry = searchRange_->item(position++);
        if (!custom || (entry && entry->checkState() == Qt::Checked))
            managers->Add(top->Get(i));
    }
    Ref<IInterfaceList> hits;
    const bool fuzzy = cbOp_->currentText() == QStringLiteral("包含");
    SearchDocuments(managers.get(), voucherSN_->text(), fuzzy, window->GetProgressCallback().get(), hits);
    // No hits still give an empty collection, so the route shows an empty result and not the view
    // from before.
    Ref<TFilterCollection> result =
        TFilterCollection::CreateFromList(hits ? hits.get() : newInterfaceList().get());
    route->Go(identity(static_cast<IViewElement *>(result.get())));
}

void TFrmTaskPanel::SearchBaseInfo()
{
    static const Guid lists[] = {GUID_ModuleWare, GUID_ModuleCustomer, GUID_ModuleProvider,
                                 GUID_ModuleStoreRoom};
    Ref<IAccountBookWindow> window = window_.lock();
    Ref<ISqlAccountBookElement> b = book();
    Ref<IRoute> route = window ? window->GetRoute() : Ref<IRoute>();
    if (!route || !b)
        return;
    QString path;
    // The position of the checked radio button picks the GUID, so both lists have to keep the same
    // order.
    for (int i = 0; i < baseRange_.size(); ++i)
        if (baseRange_[i]->isChecked())
            path = lists[i].toString();
    Ref<IFilterAble> filter = query<IFilterAble>(b->ResolvePath(path));
    if (!filter)
        return;
    Ref<IInterfaceList> hits;
    // Any result other than S_OK leaves the present view unchanged.
    if (filter->Filter(indexWord_->text(), window->GetProgressCallback().get(), hits) != S_OK)
        return;
    Ref<TFilterCollection> result =
        TFilterCollection::CreateFromList(hits ? hits.get() : newInterfaceList().get());
    route->Go(identity(static_cast<IViewElement *>(result.get())));
}

void TFrmTaskPanel::RebuildInputButtons()
{
    // Remove the old categories (everything but the final stretch).
    while (inputLayout_->count() > 1) {
        // takeAt only removes the item from the layout, so the group box and the item are deleted
        // one by one; the buttons go with their box.
        QLayoutItem *item = inputLayout_->takeAt(0);
        delete item->widget();
        delete item;
    }
    Ref<ISqlAccountBookElement> b = book();
    Ref<IAccountElement> user = b ? b->GetLoginUser() : Ref<IAccountElement>();
    Ref<IInterfaceList> rights = user ? user->GetAuthorityList() : Ref<IInterfaceList>();
    if (!rights)
        return;
    // The commands in the order of the document kinds (入库单 before 出库单), each group where its
    // first command falls; close together, so that a small screen shows them all.
    QHash<QString, QGroupBox *> categories;
    for (const TNewDocumentAction &action : NewDocumentActions()) {
        // Most entries are governed by the right of their own manager; an entry with a Right of
        // its own uses that.
        const Guid id = action.Right.isNull() ? action.Manager : action.Right;
        // Looks for the authority with this ID whose mask has the bit of value 2: a mask of 3
        // passes, a mask of 1 does not. Without a match the command gets no button at all.
        Ref<IAuthorityElement> right;
        for (int i = 0; i < rights->GetCount() && !right; ++i)
            if (Ref<IAuthorityElement> r = query<IAuthorityElement>(rights->Get(i));
                r && (r->GetMask() & 2) && r->GetID() == id)
                right = r;
        if (!right)
            continue;
        const QString group = right->GetGroupCaption();
        QGroupBox *box = categories.value(group);
        if (!box) {
            box = new QGroupBox(group);
            auto *rows = new QVBoxLayout(box);
            rows->setContentsMargins(4, 2, 4, 2);
            rows->setSpacing(0);
            // Position count() - 1 is just before the stretch: with two groups and the stretch,
            // count() is 3 and the new group goes to position 2.
            inputLayout_->insertWidget(inputLayout_->count() - 1, box);
            categories.insert(group, box);
        }
        auto *button = new QPushButton(QString::fromUtf16(action.Caption), box);
        button->setObjectName(QString::fromUtf16(action.Name));
        button->setToolTip(QString::fromUtf16(action.Hint));
        button->setFlat(true);
        button->setFixedHeight(button->fontMetrics().height() + 8);
        box->layout()->addWidget(button);
        // Copied for the click handler, since action lies in the static list that the next
        // NewDocumentActions call refills.
        const Guid manager = action.Manager;
        // Until its kind has an entry form the button stays disabled.
        button->setEnabled(NewCommandHasForm(query<INewable>(b->ResolvePath(manager.toString())).get()));
        connect(button, &QPushButton::clicked, this, [this, manager] { NewDocument(manager); });
    }
}

void TFrmTaskPanel::NewDocument(const Guid &manager)
{
    Ref<IAccountBookWindow> window = window_.lock();
    Ref<ISqlAccountBookElement> b = book();
    if (!window || !b)
        return;
    Ref<INewable> newable = query<INewable>(b->ResolvePath(manager.toString()));
    if (!newable)
        return;
    Ref<IInterface> created;
    // Nothing is shown when the creation does not end in S_OK or when the result cannot be viewed.
    if (RunWithUser([&] { return newable->New(created); }) != S_OK || !query<IViewElement>(created))
        return;
    Ref<IRoute> route = window->GetRoute();
    Ref<IInterface> shown;
    if (route)
        route->GetCurrent(shown);
    // An element that shows what it made (the retail record) may already be on screen.
    if (route && identity(shown.get()) != identity(created.get()))
        route->Go(created);
}

// ---- TBarList ------------------------------------------------------------------------------------------

TBarList::TBarList() : frame_(std::make_unique<TFrmTaskPanel>()) {}

TBarList::~TBarList() = default;

// Makes new bars at each call, but they share the one frame, so the pages and their contents carry
// over from the earlier bars.
void TBarList::SetWindow(IAccountBookWindow *window)
{
    frame_->SetMainWindow(window);
    for (int i = 0; i < 4; ++i)
        bars_[i] = Ref<ITaskBar>(make<TTaskBar>(i, frame_.get()));
}

void TBarList::Detach()
{
    frame_->DetachPages();
}

// Null for an index outside 0 to 3, and also before the first SetWindow, when no bars exist yet.
Ref<ITaskBar> TBarList::GetBar(int index)
{
    return index >= 0 && index < 4 ? bars_[index] : Ref<ITaskBar>();
}

// ---- TTaskBar ------------------------------------------------------------------------------------------

QString TTaskBar::className() const
{
    // The index is the one used for pages_: 0 tree, 1 search, 2 new documents, 3 short messages.
    // It is not checked here; SetWindow passes 0 to 3.
    static const char *names[] = {"TTaskBar_Folder", "TTaskBar_Search", "TTaskBar_Input", "TTaskBar_SMS"};
    return QString::fromLatin1(names[index_]);
}

QString TTaskBar::GetCaption()
{
    static const char16_t *captions[] = {u"导航", u"搜索", u"制单", u"企业短信"};
    return QString::fromUtf16(captions[index_]);
}

// The search bar alone has state to keep, namely which of its sub-pages is chosen; LoadState is
// its counterpart.
void TTaskBar::SaveState()
{
    if (index_ == 1 && frame_ && GlobalOption)
        GlobalOption->SetCurrentSearchPageIndex(frame_->SearchPageIndex());
}

void TTaskBar::LoadState()
{
    if (index_ == 1 && frame_ && GlobalOption)
        frame_->SetSearchPageIndex(GlobalOption->GetCurrentSearchPageIndex());
}

// Only the navigation bar reacts, by moving its mark to the element the route now shows.
void TTaskBar::CurrentChanged()
{
    if (index_ == 0 && frame_)
        frame_->SelectCurrentNode();
}

void TTaskBar::ShowIn(QWidget *parent)
{
    if (!frame_ || !parent)
        return;
    QWidget *page = frame_->PageControl(index_);
    // A page already on this parent is not refreshed, so range checks and opened branches survive
    // a repeated call.
    if (!page || page->parentWidget() == parent)
        return;
    // The search ranges and the buttons depend on the open book and the user's rights, so they are
    // built again each time the page moves to a new parent.
    if (index_ == 1)
        frame_->FillSearchRange();
    else if (index_ == 2)
        frame_->RebuildInputButtons();
    // Only this page stays on parent.
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != page)
            child->setParent(nullptr);
    QLayout *layout = parent->layout();
    // The first page shown in a parent creates its layout; later pages reuse it.
    if (!layout) {
        layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    page->setParent(parent);
    layout->addWidget(page);
    // Needed because setParent has hidden the page.
    page->show();
    // Starts again from the root, so branches opened earlier are closed, and then marks the
    // current element.
    if (index_ == 0)
        frame_->RebuildTree();
}

} // namespace zq
