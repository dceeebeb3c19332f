#pragma once
// Parts put on the lines of a line grid: the editor whose Enter in a part cell runs the
// selection, finding the parts for a typed text (a whole part number or bar code at once,
// anything else through the selection dialog of the part folder), and placing the chosen parts
// on the current line and the lines below it.
#include "AdvDrawGrid.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DocumentIntf.h"

namespace zq {

// Enter on a cell with an ellipsis (a part cell) runs the selection instead of leaving the cell.
class TWareLineEditor : public TAdvInplaceEdit
{
public:
    using TAdvInplaceEdit::TAdvInplaceEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The index of the column with that caption; -1 when none has it.
int ColumnCaptioned(IRowSet *rows, const QString &caption);
// Line index of the set (0-based); null past its end.
Ref<IWareRow> WareLineAt(IWareSet *set, int index);
// The parts a typed text stands for: the one part whose number (or 13-character bar code) it
// is, else what the user chooses in the part folder's selection dialog; null when none.
Ref<IInterfaceList> ChooseWares(ISqlAccountBookElement *book, const QString &text);
// Puts the chosen parts on the grid's current line and those below it (adding lines as needed,
// one empty line staying last), then moves to the quantity of the first one, or to the next
// line after a scanned bar code. The number of parts placed. Past ten parts a progress window
// shows texts.
struct TPlaceWaresTexts
{
    QString Task = QStringLiteral("导入数据");
    QString Step = QStringLiteral("正在填充数据");
};
int PlaceWares(TAdvDrawGrid *grid, IWareSet *lines, IInterfaceList *chosen, const QString &typed,
               const TPlaceWaresTexts &texts = {});

} // namespace zq
