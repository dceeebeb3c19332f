/*
 * Shows a bound element's caption in a line edit and underlines text that names no element. Typing
 * looks nothing up: the element stays bound until the box is emptied, and losing focus while it is
 * bound restores its caption. Element, text, focus and the modified flag together decide whether
 * the mark is drawn.
 */
#include "ElementEdit.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace zq {

namespace {
const QString kInvalidHint = QStringLiteral("该输入值无效|该输入值无效");

// The short part of a "short|long" hint, as tool tips show it.
QString shortHint(const QString &hint)
{
    const int bar = int(hint.indexOf(u'|'));
    return bar < 0 ? hint : hint.left(bar);
}
} // namespace

TElementEdit::TElementEdit(QWidget *parent) : QLineEdit(parent)
{
    setBackColor(Qt::white);
    // textEdited fires for the user's typing only, not for setText, so binding an element does not
    // run this.
    connect(this, &QLineEdit::textEdited, this, [this] {
        // A box the user emptied names nothing any more: the element it named is let go.
        if (text().isEmpty() && element_) {
            element_ = nullptr;
            setToolTip(QString());
        }
        if (BackColor() != ChangeColor)
            setBackColor(ChangeColor);
        update();
    });
}

TElementEdit::~TElementEdit()
{
    element_ = nullptr;
}

void TElementEdit::SetElement(const Ref<IInterface> &element)
{
    element_ = element;
    if (Ref<IElement> e = query<IElement>(element_)) {
        setText(e->GetCaption());
        setToolTip(shortHint(e->GetHint()));
    } else if (!element_) {
        clear();
        setToolTip(QString());
    }
    setModified(false);
    update();
}

Guid TElementEdit::GetElementID() const
{
    if (Ref<IUniqueObject> u = query<IUniqueObject>(element_))
        return u->GetID();
    return Guid();
}

QColor TElementEdit::BackColor() const
{
    return palette().color(QPalette::Base);
}

void TElementEdit::setBackColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

bool TElementEdit::ShowsInvalidMark() const
{
    // Unbound text is not marked while the user is still typing it; the mark appears once focus
    // leaves.
    return !element_ && !text().isEmpty() && !(hasFocus() && isModified());
}

void TElementEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Clearing the flag keeps an existing mark on screen until the user's first edit.
    setModified(false);
    update();
}

void TElementEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (element_) {
        // Binding the same element again replaces whatever was typed over its caption.
        SetElement(element_);
        setBackColor(HasElementColor);
    } else if (!text().isEmpty()) {
        setToolTip(shortHint(kInvalidHint));
        setBackColor(Qt::white);
    } else {
        setBackColor(HasElementColor);
    }
    update();
}

void TElementEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (ShowsInvalidMark()) {
        QPainter p(this);
        DrawInvalidMark(p);
    }
}

void TElementEdit::DrawInvalidMark(QPainter &painter)
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    // The zigzag runs from the text's left margin to 4 pixels past its end. With r.left() = 0 and
    // text 20 wide, right is 26 and x goes 2, 4 up to 26: 13 points, alternating between two
    // heights.
    const int right = r.left() + 2 + fontMetrics().horizontalAdvance(text()) + 4;
    QPolygon line;
    int i = 0;
    for (int x = r.left() + 2; x <= right; x += 2, ++i)
        line << QPoint(x, i % 2 == 0 ? r.bottom() - 5 : r.bottom() - 3);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawPolyline(line);
}

} // namespace zq
