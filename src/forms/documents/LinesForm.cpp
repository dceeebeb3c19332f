/*
 * Carries the line grid shared by documents that list parts: it loads the lines from stored text,
 * fills them by part selection, and totals, checks and stores them. The grid edits the row set
 * held in lines_, which LoadLines replaces, so nothing here works on lines before a load. The
 * static and grid-taking variants do the same work for a second grid with its own set. Parts get
 * their price through the event LoadLinesInto attaches, which for the main grid ends in the
 * derived form's PriceOf.
 */
#include "LinesForm.h"

#include <algorithm>

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/TextUtils.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/IntEdit.h"
#include "widgets/WareLineGrid.h"

namespace zq {

TFmLinesVoucher::TFmLinesVoucher(const TVoucherFormText &text, const Guid &lineKind, QWidget *parent)
    : TFmVoucher(text, parent), lineKind_(lineKind)
{
    // The callbacks read lines_ when they run, not now: it is still null here, and each LoadLines
    // puts another set in it.
    Grid = NewLineGrid([this] { return lines_; }, [this](const QString &text) { SelectWares(text); },
                       [this](int col, int row) { return PickListOf(col, row); });
    // The lines take the height the form is given.
    Body->addWidget(Grid, 1);
    SetBodyGrows();
    LbSum = new QLabel(this);
    QFont sumFont = font();
    sumFont.setBold(true);
    LbSum->setFont(sumFont);
    QPalette sp = LbSum->palette();
    sp.setColor(QPalette::WindowText, QColor(0, 128, 128));
    LbSum->setPalette(sp);
    LbLine = new QLabel(this);
    LbLine->setVisible(false);
}

// The grid is a child widget and outlives the members of this class, so it lets go of the row set
// before lines_ is released.
TFmLinesVoucher::~TFmLinesVoucher()
{
    Grid->SetRowSet({});
}

TAdvDrawGrid *TFmLinesVoucher::NewLineGrid(std::function<Ref<IWareSet>()> lines,
                                           std::function<void(const QString &)> select,
                                           std::function<QStringList(int, int)> pick)
{
    auto *grid = new TAdvDrawGrid(this);
    QFont gridFont = font();
    gridFont.setPixelSize(12);
    grid->setFont(gridFont);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->SetShowFoot(true);
    grid->OnCreateEditorEvent = [select, pick](TAdvDrawGrid *g, QWidget *parent) -> QLineEdit * {
        auto *e = new TWareLineEditor(g, parent);
        e->setFont(g->font());
        // The typed text is read from the open editor at the click; without one the selection
        // starts from empty text.
        e->OnEditButtonClick = [select](TAdvDrawGrid *on) {
            QLineEdit *editor = on->InplaceEditor();
            select(editor ? editor->text().trimmed() : QString());
        };
        e->OnGetPickListItems = [pick](int col, int row, QStringList &items) { items = pick(col, row); };
        return e;
    };
    // A selection is handed on as a fresh set of the same kind with rows made from the selected
    // ones, so the receiver does not work on the grid's own set. Rows that are not part lines are
    // skipped.
    grid->OnBuildSelectionEvent = [lines](TAdvDrawGrid *, IInterfaceList *rows) -> Ref<IInterface> {
        Ref<IWareSet> from = lines();
        if (!from)
            return {};
        Ref<IWareSet> set = from->NewEmptySet();
        for (int i = 0; set && rows && i < rows->GetCount(); ++i)
            if (Ref<IWareRow> line = query<IWareRow>(rows->Get(i)))
                set->NewRowFrom(line.get());
        return set;
    };
    return grid;
}

TIntEdit *TFmLinesVoucher::NewPercentEdit()
{
    auto *e = new TIntEdit(this);
    e->setMaxLength(3);
    e->SetMinValue(0);
    e->SetMaxValue(120);
    e->SetValue(100);
    e->setToolTip(QStringLiteral("折扣数"));
    e->setFixedWidth(48);
    return e;
}

QLineEdit *TFmLinesVoucher::NewAmountBox(int width)
{
    auto *e = new QLineEdit(this);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(width);
    return e;
}

// Each entry shows the caption and carries the room's GUID as its data, which RoomOf reads back.
// When the book has no rooms the combo stays empty and room keeps the value it came with.
void TFmLinesVoucher::FillRooms(QComboBox *combo, Guid &room)
{
    combo->clear();
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    Ref<IInterfaceList> rooms = zq ? zq->GetStoreRooms() : Ref<IInterfaceList>();
    int at = -1;
    for (int i = 0; rooms && i < rooms->GetCount(); ++i) {
        Ref<IStoreRoomElement> r = query<IStoreRoomElement>(rooms->Get(i));
        if (!r)
            continue;
        combo->addItem(r->GetCaption(), r->GetID().toString());
        if (r->GetID() == room)
            at = combo->count() - 1;
    }
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() ? 0 : -1));
    if (!RoomOf(combo).isNull())
        room = RoomOf(combo);
}

// Gives the null GUID when nothing is selected; callers must handle that case.
Guid TFmLinesVoucher::RoomOf(const QComboBox *combo)
{
    return Guid::fromStringOrNull(combo->currentData().toString());
}

// One hidden figure is enough to withhold the price, and value is then not called at all. With an
// empty list the price is simply value().
void TFmLinesVoucher::Offer(Currency &price, const QList<TPriceFigure> &from,
                            const std::function<Currency()> &value)
{
    for (const TPriceFigure figure : from)
        if (!SeesFigure(GetAccountBook().get(), figure)) {
            price = Currency();
            return;
        }
    price = value();
}

void TFmLinesVoucher::UpdateLineTotals()
{
    // Lines priced at a figure the user may not see answer no sum: neither does their total.
    Ref<IInterfaceList> items = lines_ ? lines_->GetItems() : Ref<IInterfaceList>();
    // A part line that does not answer ISumAble marks a withheld price. A single one conceals the
    // whole total, since a sum over the rest would pass for the complete amount.
    bool withheld = false;
    for (int i = 0; items && i < items->GetCount() && !withheld; ++i)
        withheld = query<IWareRow>(items->Get(i)) && !query<ISumAble>(items->Get(i));
    LbSum->setText(withheld ? ConcealedCellText()
                            : (lines_ ? lines_->GetTotalAmount() : Currency()).toString());
    // Grid row 0 is the heading, so the grid's row number already counts lines from 1.
    LbLine->setText(Format(QStringLiteral("第%0:d行"), {Grid->Row()}));
}

void TFmLinesVoucher::FollowLines(const std::function<void()> &update)
{
    // Both signals are needed: the total depends on the lines, the line number on the current
    // cell.
    connect(Grid, &TAdvDrawGrid::LinesChanged, this, update);
    connect(Grid, &TAdvDrawGrid::CurrentCellChanged, this, update);
}

Ref<IWareRow> TFmLinesVoucher::LineAt(int index) const
{
    return WareLineAt(lines_.get(), index);
}

int TFmLinesVoucher::ColumnCaptioned(const QString &caption) const
{
    return zq::ColumnCaptioned(query<IRowSet>(lines_).get(), caption);
}

void TFmLinesVoucher::LoadLines(const QString &xml)
{
    lines_ = LoadLinesInto(Grid, xml, lineKind_,
                           [this](IWareElement *ware, Currency &price) { PriceOf(ware, price); });
}

// Without a book that offers part row sets the result is null and the grid is given no rows;
// callers keep the returned set, as the grid is only shown it.
Ref<IWareSet> TFmLinesVoucher::LoadLinesInto(TAdvDrawGrid *grid, const QString &xml, const Guid &kind,
                                             const TWarePriceEvent &price)
{
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    Ref<IWareSet> set = zq ? zq->LoadWareRowset(xml, kind) : Ref<IWareSet>();
    Ref<IRowSet> rows = query<IRowSet>(set);
    // The price event is attached before the grid gets the rows, so the first part the user enters
    // is already priced.
    if (set)
        set->SetPriceEvent(price);
    if (rows) {
        Ref<IRow> added;
        rows->AddRow(added);
    }
    grid->SetRowSet(rows);
    // The least widths by caption (the car column is not in every kind); number columns widen
    // further to show their values.
    static const QHash<QString, int> least = {
        {QStringLiteral("配件编号"), 104}, {QStringLiteral("名称"), 120}, {QStringLiteral("车型"), 80},
        {QStringLiteral("单位"), 42},      {QStringLiteral("数量"), 52},  {QStringLiteral("单价"), 64},
        {QStringLiteral("合计"), 96}};
    // A caption missing from the table gets 80: the quantity column starts at 52, an unlisted one
    // at 80.
    QList<int> widths;
    for (int c = 0; rows && c < rows->GetColCount(); ++c)
        widths << least.value(rows->GetColCaption(c), 80);
    grid->SetColumnWidths(widths);
    return set;
}

void TFmLinesVoucher::AppendLines(const QDomElement &wareset)
{
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    auto xml = query<IXmlNodeAble>(lines_);
    if (!rows || !xml)
        return;
    // The editor is closed while its line still exists; the loop below may delete that line.
    Grid->HideEditor();
    Ref<IInterfaceList> items = lines_->GetItems();
    // Strips lines without a part from the end only and stops at the first line that has one. With
    // part A, blank, part B, blank, blank, the last two go and the blank between A and B stays.
    while (items && items->GetCount() > 0) {
        Ref<IWareRow> last = query<IWareRow>(items->Last());
        if (last && last->GetWare())
            break;
        items->Delete(items->GetCount() - 1);
    }
    xml->LoadFromXmlNode(wareset);
    Ref<IRow> added;
    rows->AddRow(added);
    // The rows were changed directly in the set, not through the grid, so the grid is given the
    // set again.
    Grid->SetRowSet(rows);
}

// SaveLinesOf must run first: it closes the cell editor, and only then do the total amount and
// quantity include the value just typed. Without lines both figures are zero.
void TFmLinesVoucher::SaveLines(QString &xml, QString &summary, Currency &amount, Currency &number)
{
    SaveLinesOf(Grid, lines_.get(), xml, summary);
    amount = lines_ ? lines_->GetTotalAmount() : Currency();
    number = Currency::fromDouble(lines_ ? lines_->GetTotalNumber() : 0);
}

void TFmLinesVoucher::SaveLinesOf(TAdvDrawGrid *grid, IWareSet *set, QString &xml, QString &summary)
{
    grid->HideEditor(); // the cell being typed goes into its line first
    xml.clear();
    if (auto text = query<IXmlTextAble>(set))
        xml = text->SaveToXmlText();
    summary = set ? set->GetHint() : QString();
}

bool TFmLinesVoucher::ValidateLines(const QString &invalidText)
{
    return ValidateLinesOf(Grid, lines_.get(), invalidText);
}

bool TFmLinesVoucher::ValidateLinesOf(TAdvDrawGrid *grid, IWareSet *set, const QString &invalidText)
{
    // ValidateRows reports the failing cell counted from 0 in the set, while the grid has a
    // heading row and a leading column. Column 3 of row 0 is therefore grid cell (4, 1). Without a
    // set both stay 0, and the first cell is pointed at.
    int column = 0, row = 0;
    if (set && set->ValidateRows(column, row))
        return true;
    grid->setFocus();
    grid->SelectCell(column + 1, row + 1);
    // The balloon hangs on the cell's editor if selecting the cell left one open, otherwise on the
    // grid as a whole.
    QWidget *at = grid->InplaceEditor() ? static_cast<QWidget *>(grid->InplaceEditor()) : grid;
    // A cell whose typed text was refused says what is wrong with it.
    const QString refusal = grid->CellRefusal(column + 1, row + 1);
    ShowBalloon(at, QStringLiteral("数据无效"), refusal.isEmpty() ? invalidText : refusal);
    return false;
}

// Also false when parts were chosen but none could be placed on a line.
bool TFmLinesVoucher::SelectWares(const QString &text)
{
    if (!lines_)
        return false;
    Ref<IInterfaceList> chosen = ChooseWares(GetAccountBook().get(), text);
    return chosen && PlaceWares(Grid, lines_.get(), chosen.get(), text, placeTexts_) > 0;
}

QStringList TFmLinesVoucher::PickListOf(int col, int row)
{
    Ref<IWareRow> line = LineAt(row - 1);
    Ref<IWareElement> ware = line ? line->GetWare() : Ref<IWareElement>();
    if (!ware || col - 1 != ColumnCaptioned(QStringLiteral("单价")))
        return {};
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    Ref<IOrganElement> organ = GuideOrgan();
    Ref<ITabTextAble> guide =
        zq ? query<ITabTextAble>(zq->CreatePriceGuide(ware.get(), organ.get(), lineKind_))
           : Ref<ITabTextAble>();
    QString text;
    if (guide)
        guide->GetTabText(nullptr, text);
    // The guide comes as one text with a CRLF between entries; each non-empty piece becomes a pick
    // list item.
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace zq
