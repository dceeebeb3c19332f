#include "FmSelect.h"

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "DropTarget.h"
#include "MenuActions.h"
#include "ReBar.h"
#include "UserMessages.h"
#include "cellview/CellView.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/Route.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/WidgetHelpers.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/ListItemCollection.h"
#include "framework/opclass/StoredRows.h"
#include "widgets/WindowPlace.h"

namespace zq {

// ---- The dialog's COM face: progress callback and view window

class TFmSelectSite : public TInterfacedObject, public IProgressTaskCallback, public IViewWindow
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback, IViewWindow)
public:
    explicit TFmSelectSite(TFmSelect *dialog) : dialog_(dialog) {}
    void Detach() { dialog_ = nullptr; }

    HResult BeginTask(const QString &caption) override
    {
        if (dialog_)
            dialog_->BeginTask(caption);
        return S_OK;
    }
    HResult SetProgress(int64_t position, int64_t max, const QString &text) override
    {
        if (dialog_)
            dialog_->SetProgress(position, max, text);
        return S_OK;
    }
    HResult SetCount(int64_t count, const QString &text) override
    {
        if (dialog_)
            dialog_->SetCount(count, text);
        return S_OK;
    }
    HResult Step(const QString &text) override
    {
        if (dialog_)
            dialog_->Step(text);
        return S_OK;
    }
    bool IsCancelled() override { return dialog_ && dialog_->IsCancelled(); }
    bool IsAvailable() override { return true; }
    HResult EndTask() override
    {
        if (dialog_)
            dialog_->EndTask();
        return S_OK;
    }

    Ref<IRoute> GetRoute() override { return dialog_ ? dialog_->route_ : Ref<IRoute>(); }
    Ref<IRoute> GetFocusRoute() override { return dialog_ ? dialog_->focusRoute_ : Ref<IRoute>(); }
    HResult RefreshView() override
    {
        if (dialog_)
            dialog_->RefreshView();
        return S_OK;
    }
    Ref<IProgram> GetProgram() override { return dialog_ ? dialog_->program_ : Ref<IProgram>(); }
    Ref<IProgressTaskCallback> GetProgressCallback() override
    {
        return Ref<IProgressTaskCallback>(static_cast<IProgressTaskCallback *>(this));
    }
    void SetStatusText(const QString &text) override
    {
        if (dialog_)
            dialog_->SetStatusText(text);
    }
    void SetSummaryText(const QString &text) override
    {
        if (dialog_)
            dialog_->SetSummaryText(text);
    }
    QString className() const override { return QStringLiteral("TFmSelectSite"); }

private:
    TFmSelect *dialog_;
};

// ---- Status panel 0: status text, or the progress of the running task

class TSelectStatusPanel : public QWidget
{
public:
    explicit TSelectStatusPanel(TFmSelect *dialog) : QWidget(dialog), dialog_(dialog)
    {
        setMinimumHeight(18);
    }

    QString StatusText;
    // The text shown in progress mode.
    QString ProgressText() const
    {
        const TFmSelect *d = dialog_;
        if (d->max_ > 0) {
            if (d->position_ == 0)
                return d->caption_ + u' ';
            return d->caption_ + u' ' +
                   Format(QStringLiteral("%d(%2.0f%%)"),
                          {qlonglong(d->position_), double(d->position_) / d->max_ * 100});
        }
        if (d->max_ == -1)
            return Format(QStringLiteral("%s %d"), {d->caption_, qlonglong(d->position_)});
        return d->caption_;
    }
    // The share of the bar for a known maximum, in per cent.
    int BarPercent() const
    {
        const TFmSelect *d = dialog_;
        if (d->max_ <= 0)
            return 0;
        return int(std::lround(double(d->position_ % d->max_) * 100.0 / double(d->max_)));
    }
    int MarqueePhase() const { return phase_; }
    void RestartMarquee()
    {
        phase_ = 0;
        lastTick_ = dialog_->Clock();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect();
        if (!dialog_->progressMode_) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       StatusText);
            return;
        }
        const QColor from(221, 238, 255), to(94, 174, 255);
        if (dialog_->max_ > 0) {
            const int w = r.width() * BarPercent() / 100;
            if (w > 0)
                GradientFillRect(p, from, to, 1, QRect(r.left(), r.top(), w, r.height()));
        } else {
            const qint64 now = dialog_->Clock();
            phase_ = int((phase_ + (now - lastTick_) / 4) % 1000);
            lastTick_ = now;
            const int block = std::min(120, r.width() / 3);
            const int left = (r.width() - block) * phase_ / 1000;
            GradientFillRect(p, from, to, 1, QRect(r.left() + left, r.top(), block, r.height()));
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ProgressText());
    }

private:
    TFmSelect *dialog_;
    int phase_ = 0;
    qint64 lastTick_ = 0;
};

// ---- Dialog

namespace {
constexpr int kIndentRole = Qt::UserRole + 1;
} // namespace

TFmSelect::TFmSelect(QWidget *parent) : QDialog(parent)
{
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    setWindowTitle(QStringLiteral("选择"));
    resize(640, 460);
    KeepWindowPlace(this, QStringLiteral("FmSelect"));
    site_ = make<TFmSelectSite>(this);
    route_ = Ref<IRoute>(make<THistory>());
    focusRoute_ = Ref<IRoute>(make<THistory>());
    route_->SetOnChange([this] { routeChanged(); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ReBar = new TReBar(this);
    ToolBar = new QToolBar(ReBar);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->setIconSize(QSize(20, 20));
    ActSelect = ToolBar->addAction(QStringLiteral("选择"), this, [this] { DoSelect(); });
    ActCancel = ToolBar->addAction(QStringLiteral("取消"), this, [this] { reject(); });
    ToolBar->addSeparator();
    ActBack = ToolBar->addAction(QStringLiteral("向前"), this, [this] { DoBack(); });
    ActBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    ActForward = ToolBar->addAction(QStringLiteral("向后"), this, [this] { DoForward(); });
    ActForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    ActUp = ToolBar->addAction(QStringLiteral("向上"), this, [this] { DoUp(); });
    ActStop = ToolBar->addAction(QStringLiteral("停止"), this, [this] { DoStop(); });
    ToolBar->addSeparator();
    ActPicture = ToolBar->addAction(QStringLiteral("图释"));
    ToolBar->addSeparator();
    ActNew = ToolBar->addAction(QStringLiteral("新建"), this, [this] { DoNew(); });
    ActNew->setEnabled(false);
    ActOperations = ToolBar->addAction(QStringLiteral("操作"));
    operationsMenu_ = new QMenu(this);
    ActOperations->setMenu(operationsMenu_);
    connect(operationsMenu_, &QMenu::aboutToShow, this, [this] { buildOperationsMenu(); });
    ActSelectAll = new QAction(QStringLiteral("全选"), this);
    ActSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(ActSelectAll, &QAction::triggered, this, [this] { DoSelectAll(); });
    addAction(ActSelectAll);
    for (QAction *a : {ActBack, ActForward})
        addAction(a);
    TReBand &tools = ReBar->AddBand(ToolBar);
    tools.Width = 470;

    auto *searchBox = new QWidget(ReBar);
    auto *sh = new QHBoxLayout(searchBox);
    sh->setContentsMargins(0, 0, 0, 0);
    ESearch = new QComboBox(searchBox);
    ESearch->setEditable(true);
    ESearch->setInsertPolicy(QComboBox::NoInsert);
    ESearch->setMaxVisibleItems(13);
    ESearch->setToolTip(QStringLiteral("索引"));
    ESearch->setStatusTip(QStringLiteral("请输入汉语拼音首字或索引文字"));
    ESearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    BtFilter = new QPushButton(QStringLiteral("过滤"), searchBox);
    sh->addWidget(ESearch, 1);
    sh->addWidget(BtFilter);
    TReBand &index = ReBar->AddBand(searchBox, QStringLiteral("索引"));
    index.Break = true;
    outer->addWidget(ReBar);

    LView = new TCellView(this);
    LView->setObjectName(QStringLiteral("LView"));
    LView->SetViewWindow(ViewWindow());
    LView->setSelectionBehavior(QAbstractItemView::SelectRows);
    LView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LView->setShowGrid(false);
    LView->verticalHeader()->hide();
    LView->verticalHeader()->setDefaultSectionSize(20);
    LView->setWordWrap(false);
    LView->OnActivateRow = [this] { DoSelect(); };
    // A left-button drag carries the selected rows (copy or move) to a folder or form.
    LView->OnMouseDropDrag = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button != Qt::LeftButton)
            return;
        Ref<ICellView> view = query<ICellView>(LView->Sink());
        int effect = 0;
        DragSelectedRows(
            view.get(), LView, PlatformDragLoop, [this] { LView->clearSelection(); }, effect);
    };
    outer->addWidget(LView, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new TSelectStatusPanel(this);
    StatusBar->addWidget(StatusPanel0, 1);
    summary_ = new QLabel(StatusBar);
    summary_->setMinimumWidth(100);
    auto *panel2 = new QLabel(StatusBar);
    panel2->setFixedWidth(50);
    StatusBar->addPermanentWidget(summary_);
    StatusBar->addPermanentWidget(panel2);
    outer->addWidget(StatusBar);

    connect(BtFilter, &QPushButton::clicked, this, [this] { DoFilter(); });
    connect(ESearch, &QComboBox::editTextChanged, this, [this](const QString &t) { searchEdited(t); });
    connect(ESearch, &QComboBox::activated, this, [this](int i) { comboActivated(i); });
    connect(LView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateActions(); });
    // The keyboard sends its keys to the box, which steps through its folders on Up and Down
    // before its line sees them; what is typed reaches the line.
    ESearch->installEventFilter(this);
    ESearch->lineEdit()->installEventFilter(this);
    SetMultiSelect(false);
    ActStop->setEnabled(false);
    ActPicture->setEnabled(false); // no element here offers a picture
    updateActions();
}

TFmSelect::~TFmSelect()
{
    route_->SetOnChange(TNotifyEvent());
    site_->Detach();
    // The list goes first: its last selection signals must not reach a half-destroyed dialog.
    LView->selectionModel()->disconnect(this);
    delete LView;
}

IProgressTaskCallback *TFmSelect::Progress() const
{
    return static_cast<IProgressTaskCallback *>(site_.get());
}

IViewWindow *TFmSelect::ViewWindow() const
{
    return static_cast<IViewWindow *>(site_.get());
}

void TFmSelect::SetProgram(IProgram *program)
{
    program_ = program;
    if (!program_)
        return;
    LView->SetProgram(program_);
    LView->SetImageListManager(program_->GetImageListManager());
    if (Ref<IImageListManager> images = program_->GetImageListManager()) {
        const QList<QPixmap> list = images->GetImageList();
        for (int i = 0; i < ESearch->count(); ++i) {
            const int k = ESearch->itemData(i, Qt::UserRole + 2).toInt();
            if (k >= 0 && k < list.size())
                ESearch->setItemIcon(i, list[k]);
        }
    }
}

void TFmSelect::SetMultiSelect(bool multiple)
{
    multiple_ = multiple;
    LView->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
    ActSelectAll->setEnabled(multiple);
    ActSelectAll->setVisible(multiple);
}

namespace {
struct ComboItem
{
    Ref<IInterface> element;
    int indent;
};
} // namespace

void TFmSelect::SetRootFolder(IInterface *folder, IProgressTaskCallback *progress)
{
    filling_ = true;
    ESearch->setEditable(true);
    ESearch->clear();
    Ref<IImageListManager> images = program_ ? program_->GetImageListManager() : Ref<IImageListManager>();
    const QList<QPixmap> icons = images ? images->GetImageList() : QList<QPixmap>();
    auto add = [&](IInterface *e, int indent) {
        Ref<IElement> el = query<IElement>(e);
        const QString caption = el ? el->GetCaption() : QString();
        ESearch->addItem(QString(indent * 2, u' ') + caption);
        const int i = ESearch->count() - 1;
        ESearch->setItemData(i, QVariant::fromValue(Ref<IInterface>(e)), Qt::UserRole);
        ESearch->setItemData(i, indent, kIndentRole);
        const int icon = images ? images->GetImageIndex(e) : -1;
        ESearch->setItemData(i, icon, Qt::UserRole + 2);
        if (icon >= 0 && icon < icons.size())
            ESearch->setItemIcon(i, icons[icon]);
    };
    std::function<void(IInterface *, int)> walk = [&](IInterface *f, int indent) {
        Ref<ISimpleFolder> simple = query<ISimpleFolder>(f);
        if (!simple)
            return;
        if (Ref<ISynchronizationAble> sync = simple->GetSynchronization())
            EnsureSynchronized(sync.get(), progress);
        Ref<IInterfaceList> children = simple->GetItems();
        for (int i = 0; children && i < children->GetCount(); ++i) {
            Ref<IInterface> child = children->Get(i);
            if (query<IFolder>(child)) {
                add(child.get(), indent + 1);
                if (indent < 64)
                    walk(child.get(), indent + 1);
            } else if (query<ICollection>(child)) {
                add(child.get(), indent + 1);
            }
        }
    };
    if (folder) {
        add(folder, 0);
        walk(folder, 0);
    }
    ESearch->setCurrentIndex(-1);
    filling_ = false;
    updateActions();
}

void TFmSelect::SetSearchText(const QString &text)
{
    filling_ = true;
    ESearch->setEditText(text);
    filling_ = false;
    updateActions();
}

void TFmSelect::Open(const Ref<IInterface> &element)
{
    if (element)
        route_->Go(element);
}

void TFmSelect::ShowElementList(IInterfaceList *elements)
{
    openFilterResult(elements, nullptr, ESearch->currentText());
}

void TFmSelect::openFilterResult(IInterfaceList *hits, IColumnsAble *columns, const QString &text)
{
    Ref<TFilterCollection> list =
        columns ? TFilterCollection::CreateLike(hits, columns) : TFilterCollection::CreateFromList(hits);
    Ref<IInterface> shown = identity(list.get());
    filterResults_.insert(shown.get());
    Open(shown);
    // An empty list alone reads as an empty catalogue: the user is told what found nothing and
    // how the whole list comes back, for as long as the result is shown.
    if ((!hits || hits->GetCount() == 0) && !text.isEmpty()) {
        nothingFound_.insert(shown.get(),
                             Format(QStringLiteral("没有与“%s”相符的项目,清空索引即显示全部"), {text}));
        SetStatusText(QString());
    }
}

void TFmSelect::showWholeList()
{
    int steps = 0;
    for (Ref<IInterface> e = CurrentElement(); e && filterResults_.contains(identity(e.get()).get());) {
        ++steps;
        if (route_->Back(steps, false, e) != S_OK)
            return; // nothing before the results: they stay
    }
    if (steps > 0) {
        Ref<IInterface> e;
        route_->Back(steps, true, e);
    }
}

Ref<IInterface> TFmSelect::CurrentElement()
{
    Ref<IInterface> current;
    route_->GetCurrent(current);
    return current;
}

Ref<ICellSet> TFmSelect::CurrentCellSet()
{
    return query<ICellSet>(CurrentElement());
}

void TFmSelect::routeChanged()
{
    RefreshView();
}

void TFmSelect::RefreshView()
{
    Ref<ICellSet> cellSet = CurrentCellSet();
    if (cellSet)
        if (Ref<ISynchronizationAble> sync = cellSet->GetSynchronization())
            EnsureSynchronized(sync.get(), Progress());
    SetSummaryText(QString());
    LView->SetCellSet(cellSet);
    // The rows' search texts are made while the user looks, so that typing finds them ready.
    if (cellSet)
        if (auto search = query<ISearchPreparable>(cellSet->GetRows()))
            search->PrepareSearch();
    updateActions();
    updateNewAction();
}

int TFmSelect::firstSelected() const
{
    const QModelIndexList rows = LView->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex &i : rows)
        if (first < 0 || i.row() < first)
            first = i.row();
    return first;
}

void TFmSelect::updateActions()
{
    Ref<ICellSet> cellSet = CurrentCellSet();
    const QString text = ESearch->currentText();
    BtFilter->setEnabled(cellSet && !text.isEmpty() && text != cellSet->GetCaption());
    ActSelect->setEnabled(LView->selectionModel()->hasSelection());
    ActBack->setEnabled(!route_->IsAtFirst());
    ActForward->setEnabled(!route_->IsAtLast());
    ActUp->setEnabled(ESearch->currentIndex() > 0);
}

void TFmSelect::updateNewAction()
{
    // Asked once per list shown: the list's menu makes a blank record to see whether it has a form.
    TMenuItemDynArray items;
    LView->GetListMenuItems(items);
    const TMenuItem *command = FindNewCommand(items);
    ActNew->setEnabled(command && command->Enabled);
    ActNew->setText(command ? QString(command->Caption).remove(QStringLiteral("(&N)")).trimmed()
                            : QStringLiteral("新建"));
}

void TFmSelect::DoNew()
{
    TMenuItemDynArray items;
    LView->GetListMenuItems(items);
    if (TMenuItem *command = FindNewCommand(items); command && command->Enabled) {
        const int before = LView->GetItemCount();
        RunWithUser([&] { command->Trigger(); });
        // The list reloaded itself: what was just made is chosen at once.
        if (LView->GetItemCount() > before) {
            const QModelIndex last = LView->model()->index(LView->GetItemCount() - 1, 0);
            LView->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
            LView->scrollTo(last);
        }
    }
    updateActions();
    updateNewAction();
}

int TFmSelect::FindFirstMatch(IInterfaceList *rows, const QString &text)
{
    return FindSearchMatch(rows, {text});
}

int TFmSelect::SearchIncrementally(const QString &text)
{
    Ref<ICellSet> cellSet = CurrentCellSet();
    if (!cellSet || text.isEmpty())
        return -1;
    const int row = FindFirstMatch(cellSet->GetRows().get(), text);
    if (row >= 0) {
        const QModelIndex i = LView->model()->index(row, 0);
        LView->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
        LView->scrollTo(i);
    }
    return row;
}

void TFmSelect::searchEdited(const QString &text)
{
    if (filling_)
        return;
    if (text.isEmpty())
        showWholeList();
    SearchIncrementally(text);
    updateActions();
}

void TFmSelect::comboActivated(int index)
{
    const Ref<IInterface> e = ESearch->itemData(index, Qt::UserRole).value<Ref<IInterface>>();
    if (query<ICellSet>(e))
        Open(e);
    updateActions();
}

void TFmSelect::DoSelect()
{
    const QModelIndex current = LView->currentIndex();
    const int row = current.isValid() && LView->selectionModel()->isRowSelected(current.row(), {})
                        ? current.row()
                        : firstSelected();
    if (row < 0)
        return;
    Ref<IInterface> element = LView->GetRow(row);
    if (query<ICellSet>(element)) {
        Open(element);
        return;
    }
    accept();
}

void TFmSelect::DoFilter()
{
    Ref<ICellSet> cellSet = CurrentCellSet();
    const QString text = ESearch->currentText();
    if (!cellSet || text.isEmpty() || text == cellSet->GetCaption())
        return;
    Ref<IFilterAble> filter = query<IFilterAble>(CurrentElement());
    if (!filter)
        return;
    Ref<IInterfaceList> hits;
    if (filter->Filter(text, Progress(), hits) != S_OK || !hits)
        return;
    openFilterResult(hits.get(), cellSet->GetColumnsAble().get(), text);
}

void TFmSelect::DoBack()
{
    Ref<IInterface> e;
    if (!route_->IsAtFirst())
        route_->Back(1, true, e);
}

void TFmSelect::DoForward()
{
    Ref<IInterface> e;
    if (!route_->IsAtLast())
        route_->Forward(1, true, e);
}

void TFmSelect::DoUp()
{
    const int chosen = ESearch->currentIndex();
    if (chosen <= 0)
        return;
    const int want = ESearch->itemData(chosen, kIndentRole).toInt() - 1;
    for (int j = chosen - 1; j >= 0; --j)
        if (ESearch->itemData(j, kIndentRole).toInt() == want) {
            ESearch->setCurrentIndex(j);
            comboActivated(j);
            return;
        }
}

void TFmSelect::DoStop()
{
    cancelled_ = true;
    progressMode_ = false;
    StatusPanel0->update();
}

void TFmSelect::DoSelectAll()
{
    if (!multiple_)
        return;
    BeginTask(QStringLiteral("全选"));
    LView->SelectAllRows(Progress());
    EndTask();
}

void TFmSelect::buildOperationsMenu()
{
    operationsMenu_->clear();
    Ref<IContextMenuAble> menu = query<IContextMenuAble>(CurrentElement());
    if (!menu)
        return;
    TMenuItemDynArray items;
    menu->GetMenuItems(items, Guid(), [this] { LView->Reload(); });
    for (TMenuItem &item : items)
        if (item.Caption == QLatin1String("-"))
            item.Separator = true;
    AddMenuItems(operationsMenu_, items);
}

Ref<IInterfaceList> TFmSelect::GetSelectedElements()
{
    Ref<IInterfaceList> rows = LView->GetSelectedRows();
    return rows && rows->GetCount() > 0 ? rows : Ref<IInterfaceList>();
}

Ref<IInterface> TFmSelect::GetFocusedElement()
{
    const int row = firstSelected();
    return row >= 0 ? LView->GetRow(row) : Ref<IInterface>();
}

bool TFmSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == ESearch || watched == ESearch->lineEdit()) {
        if (key->key() == Qt::Key_Backspace && ESearch->currentText().isEmpty()) {
            DoBack();
            return true;
        }
        if (enter) {
            DoFilter();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !(key->modifiers() & Qt::AltModifier))
            return true; // the closed drop-down does not step through the folders
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Progress

void TFmSelect::BeginTask(const QString &name)
{
    if (depth_ == 0) {
        ActStop->setEnabled(true);
        progressMode_ = true;
        cancelled_ = false;
    }
    tasks_.append(name);
    ++depth_;
    position_ = 0;
    max_ = -2;
    caption_ = name;
    StatusPanel0->RestartMarquee();
    StatusPanel0->update();
}

void TFmSelect::reportProgress()
{
    StatusPanel0->repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void TFmSelect::SetProgress(int64_t position, int64_t max, const QString &text)
{
    position_ = position;
    max_ = max;
    caption_ = ProgressLabel(tasks_.join(u'\\'), text);
    reportProgress();
}

void TFmSelect::SetCount(int64_t count, const QString &text)
{
    SetProgress(count, -1, text);
}

void TFmSelect::Step(const QString &text)
{
    SetProgress(position_ + 1, -2, text);
}

void TFmSelect::EndTask()
{
    if (depth_ == 0)
        return;
    --depth_;
    tasks_.removeLast();
    if (depth_ == 0) {
        ActStop->setEnabled(false);
        progressMode_ = false;
        StatusPanel0->StatusText.clear();
        StatusPanel0->RestartMarquee();
    }
    StatusPanel0->update();
}

void TFmSelect::SetStatusText(const QString &text)
{
    // The list's record count does not replace what an empty filter result says.
    const QString nothing = nothingFound_.value(identity(CurrentElement().get()).get());
    StatusPanel0->StatusText = nothing.isEmpty() ? text : nothing;
    StatusPanel0->update();
}

QString TFmSelect::StatusText() const
{
    return StatusPanel0->StatusText;
}

void TFmSelect::SetSummaryText(const QString &text)
{
    summary_->setText(text);
    summary_->setToolTip(text);
}

QString TFmSelect::SummaryText() const
{
    return summary_->text();
}

// ---- The program's selection call

Ref<IInterfaceList> RunSelectDialog(IProgram *program, IInterface *source, const QString &searchText,
                                    bool multiple, IInterfaceList *hits, IProgressTaskCallback *progress,
                                    QWidget *parent, const std::function<bool(TFmSelect &)> &run)
{
    TFmSelect dialog(parent);
    dialog.SetProgram(program);
    dialog.SetMultiSelect(multiple);
    if (query<IFolder>(source))
        dialog.SetRootFolder(source, progress);
    dialog.SetSearchText(searchText);
    dialog.Open(Ref<IInterface>(source));
    if (hits)
        dialog.ShowElementList(hits);
    const bool accepted = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return {};
    if (multiple)
        return dialog.GetSelectedElements();
    Ref<IInterface> one = dialog.GetFocusedElement();
    if (!one)
        return {};
    Ref<IInterfaceList> list = newInterfaceList();
    list->Add(one);
    return list;
}

} // namespace zq
