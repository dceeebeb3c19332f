#pragma once
// The entry form of a document with lines: the shared header of TFmVoucher and the line grid with
// part selection by number, bar code, pinyin initials or the selection dialog, the price a part
// gets on its line, and the price guide of a unit-price cell. A kind adds its own controls around
// the grid.
#include <functional>

#include <QDomElement>

#include "VoucherForm.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/WareLineGrid.h"

namespace zq {

class TAdvDrawGrid;
class TIntEdit;

class TFmLinesVoucher : public TFmVoucher
{
public:
    TFmLinesVoucher(const TVoucherFormText &text, const Guid &lineKind, QWidget *parent = nullptr);
    ~TFmLinesVoucher() override;

    // The parts chosen for text (one hit is taken without the dialog) go on the lines from the
    // current one; false when nothing was chosen.
    bool SelectWares(const QString &text);
    // The pick list of a cell (grid coordinates): the price guide of a unit-price cell.
    virtual QStringList PickListOf(int col, int row);
    // The unit price a part gets when it is put on a line.
    virtual void PriceOf(IWareElement *ware, Currency &price) = 0;
    // price := value() when the user may see every figure it is taken from, else empty (0), as for
    // a part without that price: a suggestion would tell him the figure.
    void Offer(Currency &price, const QList<TPriceFigure> &from, const std::function<Currency()> &value);
    Ref<IWareSet> Lines() const { return lines_; }
    // The lines' total in LbSum and the current line in LbLine.
    void UpdateLineTotals();
    // Runs update whenever the lines of Grid, a value on them or its current cell change.
    void FollowLines(const std::function<void()> &update);

    TAdvDrawGrid *Grid;
    QLabel *LbSum;  // the lines' total, bold teal; the kind places it
    QLabel *LbLine; // "第n行", hidden unless the kind places it

protected:
    // The lines of xml in the grid, with the kind's prices and one empty line to type into.
    void LoadLines(const QString &xml);
    // The same for a further grid of the form: the lines of kind, priced by price.
    Ref<IWareSet> LoadLinesInto(TAdvDrawGrid *grid, const QString &xml, const Guid &kind,
                                const TWarePriceEvent &price);
    // A further line grid in the look of Grid: its part editor runs select with the typed text,
    // its pick lists come from pick, and its selection hands on lines of lines().
    TAdvDrawGrid *NewLineGrid(std::function<Ref<IWareSet>()> lines,
                              std::function<void(const QString &)> select,
                              std::function<QStringList(int, int)> pick);
    // The whole discount percent box: 0 to 120, 100 at first.
    TIntEdit *NewPercentEdit();
    // A read-only amount box of that width, right-aligned, never focused.
    QLineEdit *NewAmountBox(int width);
    // Appends the lines of a stored "Wareset" element after the lines that have a part, with one
    // empty line below them.
    void AppendLines(const QDomElement &wareset);
    // Stores the grid's lines: the text, the summary, the total amount and the total quantity.
    void SaveLines(QString &xml, QString &summary, Currency &amount, Currency &number);
    static void SaveLinesOf(TAdvDrawGrid *grid, IWareSet *set, QString &xml, QString &summary);
    // The counterpart the price guide is asked for (null: none).
    virtual Ref<IOrganElement> GuideOrgan() { return {}; }
    // False, with the balloon text at the failing cell, when no line is valid or one is not.
    bool ValidateLines(const QString &invalidText);
    bool ValidateLinesOf(TAdvDrawGrid *grid, IWareSet *set, const QString &invalidText);
    // The book's store rooms in combo, room selected; a room that is not there gives way to the
    // first one, whose GUID is written back into room.
    void FillRooms(QComboBox *combo, Guid &room);
    static Guid RoomOf(const QComboBox *combo);
    // The line of the grid (0-based), null past the last.
    Ref<IWareRow> LineAt(int index) const;
    // The grid column (0-based) captioned caption; -1 when there is none.
    int ColumnCaptioned(const QString &caption) const;

    Guid lineKind_;
    Ref<IWareSet> lines_;
    // What the progress window says while many chosen parts go on the lines.
    TPlaceWaresTexts placeTexts_;
};

} // namespace zq
