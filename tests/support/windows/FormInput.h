#pragma once
// Choosing in the document forms as a person does: a command of the save button's menu, a store
// room from its box, and the line grid's column by its caption.
#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "forms/documents/VoucherForm.h"
#include "framework/comm/RowIntf.h"

namespace input {

// Runs the command captioned caption of the form's save menu ("存为草稿(&D)", "单据过帐(&P)").
inline void saveMenu(zq::TFmVoucher &form, const QString &caption)
{
    for (QAction *a : form.SaveMenu->actions())
        if (a->text() == caption)
            a->trigger();
}

// Picks the entry captioned caption, as a click in the box's list does.
inline void selectRoom(QComboBox *combo, const QString &caption)
{
    combo->setCurrentIndex(combo->findText(caption));
    emit combo->activated(combo->currentIndex());
}

// The grid column (1-based, after the row header) of the lines' column captioned caption; -1 when
// none is.
inline int lineColumn(zq::IInterface *lines, const QString &caption)
{
    zq::Ref<zq::IRowSet> rows = zq::query<zq::IRowSet>(lines);
    for (int c = 0; rows && c < rows->GetColCount(); ++c)
        if (rows->GetColCaption(c) == caption)
            return c + 1;
    return -1;
}

} // namespace input
