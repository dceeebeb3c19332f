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

namespace zq {

namespace {

// The grid's Enter on a part-number or name cell of a line without a part runs the selection
// with the typed text instead of leaving the cell.
class TLineEditor : public TAdvInplaceEdit
{
public:
    using TAdvInplaceEdit::TAdvInplaceEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && EditStyle() == 1) {
            EditButtonClick();
            return;
        }
        TAdvInplaceEdit::keyPressEvent(event);
    }
};

} // namespace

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
        auto *e = new TLineEditor(grid, parent);
        e->setFont(grid->font());
        e->OnEditButtonClick = [this](TAdvDrawGrid *) { selectOnGrid(); };
        e->OnGetPickListItems = [this](int col, int row, QStringList &items) {
            items = PickListOf(col, row);
        };
        return e;
    };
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
    Grid->SetRowSet({});
}

TIntEdit *TFmLinesVoucher::NewPercentEdit(int x, int y)
{
    auto *e = new TIntEdit(this);
    e->setMaxLength(3);
    e->SetMinValue(0);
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

Guid TFmLinesVoucher::RoomOf(const QComboBox *combo)
{
    return Guid::fromStringOrNull(combo->currentData().toString());
}

void TFmLinesVoucher::UpdateLineTotals()
{
    LbSum->setText((lines_ ? lines_->GetTotalAmount() : Currency()).toString());
    LbLine->setText(Format(QStringLiteral("第%0:d行"), {Grid->Row()}));
}

Ref<IWareRow> TFmLinesVoucher::LineAt(int index) const
{
    Ref<IInterfaceList> items = lines_ ? lines_->GetItems() : Ref<IInterfaceList>();
    if (!items || index < 0 || index >= items->GetCount())
        return {};
    return query<IWareRow>(items->Get(index));
}

int TFmLinesVoucher::ColumnCaptioned(const QString &caption) const
{
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    for (int c = 0; rows && c < rows->GetColCount(); ++c)
        if (rows->GetColCaption(c) == caption)
            return c;
    return -1;
}

void TFmLinesVoucher::LoadLines(const QString &xml)
{
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    lines_ = zq ? zq->LoadWareRowset(xml, lineKind_) : Ref<IWareSet>();
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    if (lines_)
        lines_->SetPriceEvent([this](IWareElement *ware, Currency &price) { PriceOf(ware, price); });
    if (rows) {
        Ref<IRow> added;
        rows->AddRow(added);
    }
    Grid->SetRowSet(rows);
    const int widths[] = {104, 120, 80, 42, 52, 64, 96};
    for (int c = 0; c < Grid->ColCount() - 1 && c < 7; ++c)
        Grid->setColumnWidth(c, widths[c]);
}

void TFmLinesVoucher::AppendLines(const QDomElement &wareset)
{
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    auto xml = query<IXmlNodeAble>(lines_);
    if (!rows || !xml)
        return;
    Grid->HideEditor();
    Ref<IInterfaceList> items = lines_->GetItems();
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
    Ref<IAdoAccountBookElement> book = GetAccountBook();
    if (!book || !GlobalProgram || !lines_)
        return false;
    // A part number or a bar code typed in full is taken at once; anything else (a part of the
    // number or name, pinyin initials) goes to the part folder's search and its dialog.
    Ref<IInterfaceList> chosen;
    if (auto zq = query<IZqAccountBookElement>(book); zq && !text.isEmpty()) {
        Ref<IWareElement> exact = ToGbk(text).size() == 13 ? zq->GetWareByBarCode(text) : Ref<IWareElement>();
        if (!exact)
            exact = zq->GetWareBySerialCode(text);
        if (exact) {
            chosen = newInterfaceList();
            chosen->Add(identity(exact.get()));
        }
    }
    if (!chosen) {
        Ref<IInterface> folder = book->ResolvePath(GUID_ModuleWare.toString());
        chosen = GlobalProgram->SelectElements(folder.get(), text);
    }
    if (!chosen || chosen->GetCount() == 0)
        return false;
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    const int first = std::max(Grid->Row(), 1) - 1;
    const int count = chosen->GetCount();
    Ref<IProgressTaskCallback> progress;
    if (count > 10) {
        progress = GlobalProgram->NewProgressCallback();
        if (progress)
            progress->BeginTask(QStringLiteral("导入数据"));
    }
    Grid->HideEditor();
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        Ref<IWareElement> ware = query<IWareElement>(chosen->Get(i));
        if (ware) {
            Ref<IWareRow> line = LineAt(first + placed);
            if (!line && rows) {
                Ref<IRow> added;
                rows->AddRow(added);
                line = query<IWareRow>(added);
            }
            if (line)
                line->SetWare(ware.get());
            ++placed;
        }
        if (progress) {
            progress->SetProgress(i, count - 1, QStringLiteral("正在填充数据"));
            if (progress->IsCancelled())
                break;
        }
    }
    if (progress)
        progress->EndTask();
    // One empty line stays below the filled ones for the next part.
    if (rows) {
        Ref<IInterfaceList> items = lines_->GetItems();
        Ref<IWareRow> last =
            items && items->GetCount() ? query<IWareRow>(items->Get(items->GetCount() - 1)) : Ref<IWareRow>();
        if (!last || last->GetWare()) {
            Ref<IRow> added;
            rows->AddRow(added);
        }
    }
    Grid->SetRowSet(rows);
    Grid->UpdateTopLeft();
    const int number = ColumnCaptioned(QStringLiteral("数量")) + 1;
    if (placed == 1 && ToGbk(text).size() == 13) {
        // A scanned bar code: ready for the next one on the next line.
        Grid->MoveTo(1, first + 2);
    } else {
        Grid->MoveTo(number, first + 1);
        Grid->ShowEditor();
        if (QLineEdit *editor = Grid->InplaceEditor())
            editor->selectAll();
    }
    return placed > 0;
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
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace zq
