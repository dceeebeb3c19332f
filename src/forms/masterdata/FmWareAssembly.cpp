/*
 * Builds a dialog in which the raw parts for one piece of a finished part are edited while its
 * cost stays in view. The grid works directly on the caller's row set, so edits reach that set
 * before 确定 is pressed, and cancelling does not take them back here. Changed lines, picked parts
 * and a new other cost lead to UpdateCost, which reads the totals afresh from the lines. OkClicked
 * closes the cell editor, lets the lines check themselves, and then accepts or points a balloon at
 * the refused cell.
 */
#include "FmWareAssembly.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/RowColumns.h"
#include "framework/comm/TextUtils.h"
#include "widgets/ElementEdit.h"
#include "widgets/MoneyEdit.h"
#include "widgets/WareLineGrid.h"
#include "masterdata/RecordHelpers.h"
#include "widgets/WindowPlace.h"

namespace zq {

// lines may be null: the grid then gets no rows, the total counts as zero and OkClicked refuses to
// accept. ware and comments are for display, as both boxes are read-only.
TFmWareAssemblymodel::TFmWareAssemblymodel(IWareElement *ware, const Ref<IWareSet> &lines,
                                           const QString &comments, ISqlAccountBookElement *book,
                                           QWidget *parent)
    : QDialog(parent), lines_(lines), book_(book)
{
    setObjectName(QStringLiteral("FmWareAssemblymodel"));
    setWindowTitle(QStringLiteral("组装模板"));
    resize(660, 453);
    // The object name is passed as the key of the window place, so it has to be set before this
    // call.
    KeepWindowPlace(this, objectName());
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("组装生产模板"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("成品件"), this));
    EToWare = new TElementEdit(this);
    EToWare->setObjectName(QStringLiteral("EToWare"));
    EToWare->setReadOnly(true);
    EToWare->setFocusPolicy(Qt::NoFocus);
    QPalette p = EToWare->palette();
    p.setColor(QPalette::Base, QColor(0xA6, 0xCA, 0xF0)); // sky blue
    EToWare->setPalette(p);
    EToWare->SetElement(Ref<IInterface>(identity(ware)));
    top->addWidget(EToWare, 1);
    layout->addLayout(top);

    DrawGrid1 = new TAdvDrawGrid(this);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    DrawGrid1->verticalHeader()->setDefaultSectionSize(20);
    DrawGrid1->SetShowFoot(true);
    // The grid asks for an editor through this handler. The button looks up the editor again when
    // clicked, since the grid creates and drops editors as cells change; with none open the search
    // text is empty.
    DrawGrid1->OnCreateEditorEvent = [this](TAdvDrawGrid *grid, QWidget *parent) -> QLineEdit * {
        auto *e = new TWareLineEditor(grid, parent);
        e->setFont(grid->font());
        e->OnEditButtonClick = [this](TAdvDrawGrid *g) {
            QLineEdit *editor = g->InplaceEditor();
            SelectWares(editor ? editor->text().trimmed() : QString());
        };
        return e;
    };
    // The grid's own hint is replaced only when there are prices to show, so other cells keep
    // theirs.
    DrawGrid1->OnCalcCellHintEvent = [this](TAdvDrawGrid *, int, int y, IRowSet *, QString &hint) {
        if (const QString h = hintOf(y); !h.isEmpty())
            hint = h;
    };
    if (lines_) {
        Ref<IRowSet> rows = query<IRowSet>(lines_);
        // One more row goes into the set before the grid receives it, even when the model already
        // holds lines, so there is a row to type a further part in.
        Ref<IRow> added;
        if (rows)
            rows->AddRow(added);
        DrawGrid1->SetRowSet(rows);
        DrawGrid1->SetColumnWidths({100, 130, 44, 60, 76, 150});
    }
    layout->addWidget(DrawGrid1, 1);

    EComments = new QPlainTextEdit(comments, this);
    EComments->setObjectName(QStringLiteral("EComments"));
    EComments->setReadOnly(true);
    EComments->setMaximumHeight(60);
    layout->addWidget(EComments);

    // 组装成本 [cost] = 组装费用 [other cost] + [total of the lines]
    auto *cost = new QHBoxLayout;
    cost->addWidget(new QLabel(QStringLiteral("组装成本"), this));
    EAssmblyCostprice = new QLineEdit(this);
    EAssmblyCostprice->setObjectName(QStringLiteral("EAssmblyCostprice"));
    EAssmblyCostprice->setReadOnly(true);
    EAssmblyCostprice->setFocusPolicy(Qt::NoFocus);
    EAssmblyCostprice->setAlignment(Qt::AlignRight);
    cost->addWidget(EAssmblyCostprice);
    cost->addWidget(new QLabel(QStringLiteral("="), this));
    cost->addWidget(new QLabel(QStringLiteral("组装费用"), this));
    EOtherCost = new TMoneyEdit(this);
    EOtherCost->setObjectName(QStringLiteral("EOtherCost"));
    cost->addWidget(EOtherCost);
    cost->addWidget(new QLabel(QStringLiteral("+"), this));
    LbSum = new QLabel(this);
    LbSum->setObjectName(QStringLiteral("LbSum"));
    QFont sumFont = LbSum->font();
    sumFont.setBold(true);
    LbSum->setFont(sumFont);
    cost->addWidget(LbSum);
    cost->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    for (QPushButton *b : {ok, cancel}) {
        // Without this, Enter in a field could press 确定 and close the dialog in the middle of
        // typing.
        b->setAutoDefault(false);
        cost->addWidget(b);
    }
    layout->addLayout(cost);
    connect(ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EOtherCost, &QLineEdit::textChanged, this, [this] { UpdateCost(); });
    // The sums follow the lines as they are typed.
    connect(DrawGrid1, &TAdvDrawGrid::LinesChanged, this, [this] { UpdateCost(); });
    // The connections above react to later changes only, so the first figures are written here.
    UpdateCost();
}

TFmWareAssemblymodel::~TFmWareAssemblymodel()
{
    // The grid is a child widget and is destroyed by the base class after lines_ and book_ are
    // released. Detaching the rows here makes it let go of them while they are still held.
    DrawGrid1->SetRowSet({});
}

Currency TFmWareAssemblymodel::Cost() const
{
    // Reads the amounts, not the displayed texts, so it gives the real figure even when UpdateCost
    // conceals it. Other cost 15 and lines of 120.50 give 135.50.
    return EOtherCost->Value() + (lines_ ? lines_->GetTotalAmount() : Currency());
}

void TFmWareAssemblymodel::UpdateCost()
{
    // The lines are priced at cost: a user who may not see costs sees neither total.
    const bool seen = SeesFigure(book_.get(), TPriceFigure::Cost);
    LbSum->setText(seen ? (lines_ ? lines_->GetTotalAmount() : Currency()).toString() : ConcealedCellText());
    EAssmblyCostprice->setText(seen ? Cost().toString() : ConcealedCellText());
}

void TFmWareAssemblymodel::OkClicked()
{
    // Must come before ValidateRows, which would otherwise check the line without its last typed
    // value.
    DrawGrid1->HideEditor(); // the cell being typed goes into its line first
    int column = 0, row = 0;
    if (lines_ && lines_->ValidateRows(column, row)) {
        UpdateCost();
        accept();
        return;
    }
    DrawGrid1->setFocus();
    // ValidateRows counts from 0 and the grid's cells here from 1: column 0, row 2 selects cell
    // (1, 3). With no lines at all both stay 0 and cell (1, 1) is selected.
    DrawGrid1->SelectCell(column + 1, row + 1);
    // The balloon points at the open editor, or at the whole grid when the selected cell opened
    // none.
    QWidget *at = DrawGrid1->InplaceEditor() ? static_cast<QWidget *>(DrawGrid1->InplaceEditor()) : DrawGrid1;
    // Title and text are kept in fields, so the last refusal can be read even when there is no
    // GlobalProgram to show it.
    BalloonTitle = QStringLiteral("配件清单无条目或配件数量为0。\r\n\r\n提示:");
    BalloonText = DrawGrid1->CellRefusal(column + 1, row + 1);
    if (BalloonText.isEmpty())
        BalloonText = QStringLiteral("配件清单无条目或配件数量为0。");
    if (GlobalProgram)
        GlobalProgram->ShowControlBalloon(at, BalloonTitle, BalloonText);
}

bool TFmWareAssemblymodel::SelectWares(const QString &text)
{
    Ref<IInterfaceList> chosen = ChooseWares(book_.get(), text);
    // The typed text serves both to search and to place the chosen parts. The result is true when
    // at least one part was placed; the sums are refreshed either way.
    const int placed = PlaceWares(DrawGrid1, lines_.get(), chosen.get(), text);
    UpdateCost();
    return placed > 0;
}

QString TFmWareAssemblymodel::hintOf(int line)
{
    // A line outside the set or without a part leads to an empty hint, which the caller takes as
    // "leave the hint alone".
    Ref<IWareRow> row = WareLineAt(lines_.get(), line);
    Ref<IWareElement> ware = row ? row->GetWare() : Ref<IWareElement>();
    if (!ware)
        return {};
    QStringList lines;
    for (const auto &[caption, price] : VisiblePurchasePrices(book_.get(), ware.get()))
        lines << caption + price.toString();
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace zq
