#include "FormChanges.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "framework/comm/ProgramIntf.h"
#include "widgets/UserMessages.h"

namespace zq {

QStringList TFormChanges::state() const
{
    QStringList out;
    if (!form_)
        return out;
    const auto ignored = [this](const QWidget *w) {
        for (const QPointer<QWidget> &i : ignored_)
            if (i && (i == w || i->isAncestorOf(w)))
                return true;
        return false;
    };
    // In the order the widgets were made, so the same form gives the same list.
    for (QWidget *w : form_->findChildren<QWidget *>()) {
        // Pop-ups (a drop-down's list, a date's calendar) are windows of their own, made when
        // first opened: what they show is no input.
        if (ignored(w) || w->window() != form_->window())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // A read-only box shows a figure worked out (a balance), not an input.
            if (!e->isReadOnly())
                out << e->text();
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
            if (!p->isReadOnly())
                out << p->toPlainText();
        } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
            if (!t->isReadOnly())
                out << t->toPlainText();
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            out << c->currentText();
        } else if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
            out << s->text();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->isCheckable())
                out << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
            const QAbstractItemModel *m = v->model();
            if (!m)
                continue;
            // A line grid fills the room it is given with empty rows, more of them when the form
            // is enlarged: only the rows that show something are input.
            out << QString::number(m->columnCount());
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                bool shown = false;
                for (int col = 0; col < m->columnCount(); ++col) {
                    cells << m->index(r, col).data(Qt::DisplayRole).toString();
                    shown = shown || !cells.last().isEmpty();
                }
                if (shown)
                    out << QString::number(r) + u':' + cells.join(u'\t');
            }
        }
    }
    return out;
}

void TFormChanges::Mark()
{
    marked_ = state();
}

bool TFormChanges::Changed() const
{
    return state() != marked_;
}

bool TFormChanges::MayClose() const
{
    if (!Changed())
        return true;
    return AskUser(QStringLiteral("放弃所做的修改吗?"), QStringLiteral("取消"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

} // namespace zq
