/*
 * Keeps a document form's part lines in one row set, which the grid shows and edits. Loading
 * parses the stored XML into that set and hands it to the grid; saving turns it back into XML with
 * its summary, amount and quantity. Loading therefore has to come first, since appending, picking
 * parts and validating do nothing useful without the set. The grid counts a heading row and a
 * leading column, so grid positions are one higher than those of the set.
 */
#include "LinesForm.h"

#include <algorithm>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/TextUtils.h"
#include "framework/components/AdvDrawGrid.h"
#include "framework/components/IntEdit.h"
#include "framework/components/WareLineGrid.h"

namespace zq {

TFmLinesVoucher::TFmLinesVoucher(const TVoucherFormText &text, const Guid &lineKind, QWidget *parent)
    : TFmVoucher(text, parent), lineKind_(lineKind)
{
    Grid = new TAdvDrawGrid(this);
    Grid->setGeometry(8, 126, 644, 196);
    QFont gridFont = font();
    gridFont.setPixelSize(12);
    Grid->setFont(gridFont);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->SetShowFoot(true);
    Grid->OnCreateEditorEvent = [this](TAdvDrawGrid *grid, QWidget *parent) -> QLineEdit * {
        auto *e = new TWareLineEditor(grid, parent);
        e->setFont(grid->font());
        e->OnEditButtonClick = [this](TAdvDrawGrid *) { selectOnGrid(); };
        e->OnGetPickListItems = [this](int col, int row, QStringList &items) {
            items = PickListOf(col, row);
        };
        return e;
    };
    // The selected lines go into a new set made from the current one, and rows that are not part
    // lines are left out.
    Grid->OnBuildSelectionEvent = [this](TAdvDrawGrid *, IInterfaceList *rows) -> Ref<IInterface> {
        if (!lines_)
            return {};
        Ref<IWareSet> set = lines_->NewEmptySet();
        for (int i = 0; set && rows && i < rows->GetCount(); ++i)
            if (Ref<IWareRow> line = query<IWareRow>(rows->Get(i)))
                set->NewRowFrom(line.get());
        return set;
    };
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

TFmLinesVoucher::~TFmLinesVoucher()
{
    // The grid is a child widget, deleted only by the QWidget base destructor, after this class's
    // own members are gone. Its rows are therefore taken away while the form still exists in full.
    Grid->SetRowSet({});
}

TIntEdit *TFmLinesVoucher::NewPercentEdit(int x, int y)
{
    auto *e = new TIntEdit(this);
    e->setMaxLength(3);
    e->SetMinValue(0);
    // Three digits are enough for the upper limit, and a percentage above 100 is allowed, up to
    // 120.
    e->SetMaxValue(120);
    e->SetValue(100);
    e->setToolTip(QStringLiteral("折扣数"));
    e->setGeometry(x, y, 48, 22);
    return e;
}

QLineEdit *TFmLinesVoucher::NewAmountBox(int x, int y, int width)
{
    auto *e = new QLineEdit(this);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setGeometry(x, y, width, 22);
    return e;
}

// room is both input and output. With rooms A, B and C, a room of B selects index 1 and stays B; a
// room no longer in the list selects index 0 and becomes A.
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
        // The place is taken from the combo, not from i, because skipped entries would make the
        // two differ.
        if (r->GetID() == room)
            at = combo->count() - 1;
    }
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() ? 0 : -1));
    if (!RoomOf(combo).isNull())
        room = RoomOf(combo);
}

Guid TFmLinesVoucher::RoomOf(const QComboBox *combo)
{
    return Guid::fromStringOrNull(combo->currentData().toString());
}

void TFmLinesVoucher::UpdateLineTotals()
{
    LbSum->setText((lines_ ? lines_->GetTotalAmount() : Currency()).toString());
    // The heading is row 0, so the grid row is already the line number counted from 1.
    LbLine->setText(Format(QStringLiteral("第%0:d行"), {Grid->Row()}));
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
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    lines_ = zq ? zq->LoadWareRowset(xml, lineKind_) : Ref<IWareSet>();
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    if (lines_)
        lines_->SetPriceEvent([this](IWareElement *ware, Currency &price) { PriceOf(ware, price); });
    // A blank row at the end gives the user a place to type the next line.
    if (rows) {
        Ref<IRow> added;
        rows->AddRow(added);
    }
    Grid->SetRowSet(rows);
    const int widths[] = {104, 120, 80, 42, 52, 64, 96};
    // The last column gets no width here. With six columns, the first five are set; with ten, the
    // first seven.
    for (int c = 0; c < Grid->ColCount() - 1 && c < 7; ++c)
        Grid->setColumnWidth(c, widths[c]);
}

void TFmLinesVoucher::AppendLines(const QDomElement &wareset)
{
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    auto xml = query<IXmlNodeAble>(lines_);
    if (!rows || !xml)
        return;
    // Closing the editor first puts the typed text into its line, before the loop decides which
    // rows are blank.
    Grid->HideEditor();
    Ref<IInterfaceList> items = lines_->GetItems();
    // Only rows at the end without a part are removed: of part, blank, part, blank, just the last
    // goes. Otherwise the old entry row would stay in front of the added lines.
    while (items && items->GetCount() > 0) {
        Ref<IWareRow> last = query<IWareRow>(items->Last());
        if (last && last->GetWare())
            break;
        items->Delete(items->GetCount() - 1);
    }
    xml->LoadFromXmlNode(wareset);
    Ref<IRow> added;
    rows->AddRow(added);
    Grid->SetRowSet(rows);
}

// Without a row set the text and summary come back empty and both figures zero.
void TFmLinesVoucher::SaveLines(QString &xml, QString &summary, Currency &amount, Currency &number)
{
    Grid->HideEditor(); // the cell being typed goes into its line first
    xml.clear();
    if (auto text = query<IXmlTextAble>(lines_))
        xml = text->SaveToXmlText();
    summary = lines_ ? lines_->GetHint() : QString();
    amount = lines_ ? lines_->GetTotalAmount() : Currency();
    number = Currency::fromDouble(lines_ ? lines_->GetTotalNumber() : 0);
}

bool TFmLinesVoucher::ValidateLines(const QString &invalidText)
{
    int column = 0, row = 0;
    if (lines_ && lines_->ValidateRows(column, row))
        return true;
    Grid->setFocus();
    // The set reports the failing cell from 0: column 2 of row 0 is grid cell 3, 1.
    Grid->SelectCell(column + 1, row + 1);
    QWidget *at = Grid->InplaceEditor() ? static_cast<QWidget *>(Grid->InplaceEditor()) : Grid;
    ShowBalloon(at, QStringLiteral("数据无效"), invalidText);
    return false;
}

void TFmLinesVoucher::selectOnGrid()
{
    QLineEdit *editor = Grid->InplaceEditor();
    SelectWares(editor ? editor->text().trimmed() : QString());
}

bool TFmLinesVoucher::SelectWares(const QString &text)
{
    if (!lines_)
        return false;
    // The result is true only when at least one part was placed; no row set or no choice gives
    // false.
    Ref<IInterfaceList> chosen = ChooseWares(GetAccountBook().get(), text);
    return chosen && PlaceWares(Grid, lines_.get(), chosen.get(), text) > 0;
}

QStringList TFmLinesVoucher::PickListOf(int col, int row)
{
    Ref<IWareRow> line = LineAt(row - 1);
    Ref<IWareElement> ware = line ? line->GetWare() : Ref<IWareElement>();
    // Only the price column of a line that has a part offers a list.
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
    // Each non-empty line of the guide's text becomes one item.
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace zq
