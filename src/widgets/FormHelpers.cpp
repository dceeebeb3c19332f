/*
 * Gives forms completion in edit boxes, focus that reaches hidden tab pages, combos filled from
 * element lists, and a reading of the keys that move between controls. The functions are
 * independent of each other and keep no state; what must outlive a call is owned by the widget it
 * serves. FocusMoveOfKey only reports a direction, and the caller moves the focus.
 */
#include "FormHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTabWidget>

#include "framework/comm/ElementIntf.h"
#include "framework/comm/InterfaceList.h"

namespace zq {

namespace {

// Opens the completion list on up/down in the edit box.
class UpDownOpensList : public QObject
{
public:
    UpDownOpensList(QLineEdit *edit, QCompleter *completer) : QObject(edit), m_completer(completer) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && !m_completer->popup()->isVisible()) {
                // The completer learns the prefix as the user types; text set by the program has
                // to be handed over before the list opens.
                m_completer->setCompletionPrefix(static_cast<QLineEdit *>(watched)->text());
                m_completer->complete();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QCompleter *m_completer;
};

bool canTakeFocus(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

HResult EnableAutoComplete(QLineEdit *edit, const QStringList &list, int options)
{
    if (!edit)
        return S_OK;
    auto *completer = new QCompleter(new QStringListModel(list), edit);
    // The completer does not own a model passed to it, so the model is tied to its lifetime here.
    completer->model()->setParent(completer);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Append alone completes inline; both bits together, or neither, give the popup.
    if ((options & acoAutoAppend) && !(options & acoAutoSuggest))
        completer->setCompletionMode(QCompleter::InlineCompletion);
    else
        completer->setCompletionMode(QCompleter::PopupCompletion);
    edit->setCompleter(completer);
    if (options & acoUpDownKeyDropsList)
        edit->installEventFilter(new UpDownOpensList(edit, completer));
    return S_OK;
}

bool FocusControl(QWidget *control)
{
    if (!control)
        return false;
    if (!canTakeFocus(control)) {
        // A tab page sits in the tab widget's inner stack, so the climb looks for a widget whose
        // parent is that stack: edit, page, stack, tabs stops at page.
        for (QWidget *w = control; w && w->parentWidget(); w = w->parentWidget()) {
            QWidget *parent = w->parentWidget();
            auto *stack = qobject_cast<QStackedWidget *>(parent);
            auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
            if (tabs && tabs->indexOf(w) >= 0) {
                tabs->setCurrentWidget(w);
                break;
            }
        }
    }
    // Asked again, as the control may be disabled or hidden for a reason other than its tab.
    if (!canTakeFocus(control))
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

void FillElementCombo(QComboBox *combo, IInterfaceList *elements, Guid &id)
{
    if (!combo)
        return;
    combo->clear();
    if (!elements)
        return;
    int found = -1;
    for (int i = 0; i < elements->GetCount(); ++i) {
        Ref<IInterface> element = elements->Get(i);
        Ref<IElement> e = query<IElement>(element);
        combo->addItem(e ? e->GetCaption() : QString(), QVariant::fromValue(element));
        // There is no break, so the last of several equal IDs is selected.
        if (auto u = query<IUniqueObject>(element); u && u->GetID() == id)
            found = i;
    }
    // An empty list, or a first element without IUniqueObject, leaves id as it was.
    if (found < 0 && elements->GetCount() > 0)
        if (auto u = query<IUniqueObject>(elements->Get(0)))
            id = u->GetID();
    combo->setCurrentIndex(found >= 0 ? found : 0);
}

int FocusMoveOfKey(QWidget *form, QKeyEvent *event, const QList<QWidget *> &ownEnter)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    QWidget *focus = QApplication::focusWidget();
    // ownEnter holds back Enter only: Down in such a box still gives 1. A focus on the form itself
    // gives 0, since a widget is not its own ancestor.
    if (!(enter || key == Qt::Key_Down || key == Qt::Key_Up) || !focus || !form->isAncestorOf(focus) ||
        qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractItemView *>(focus) ||
        qobject_cast<QAbstractItemView *>(focus->parentWidget()) || !(focus->focusPolicy() & Qt::TabFocus) ||
        (enter && ownEnter.contains(focus)))
        return 0;
    return key == Qt::Key_Up ? -1 : 1;
}

} // namespace zq
