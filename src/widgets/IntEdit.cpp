/*
 * An edit box for whole numbers with up and down buttons, where the text itself is the current
 * state and lastGood_ the value to fall back on. classify sorts the text into integer, other
 * number or unreadable, and Value, updateColor and focusOutEvent all act on its answer. Typing is
 * filtered by character only, so a half-typed or pasted text may be unreadable until the focus
 * leaves; then it is rounded, limited or replaced by lastGood_.
 */
#include "IntEdit.h"

#include <cmath>
#include <limits>

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace zq {

namespace {
constexpr int kSpinWidth = 15;
constexpr int kSpinHeight = 17;
} // namespace

TIntEdit::TIntEdit(QWidget *parent) : QLineEdit(parent)
{
    spin_ = new QWidget(this);
    spin_->setFocusProxy(this);
    auto *box = new QVBoxLayout(spin_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(spin_);
    down_ = new QToolButton(spin_);
    for (QToolButton *b : {up_, down_}) {
        b->setArrowType(b == up_ ? Qt::UpArrow : Qt::DownArrow);
        // The buttons take no focus, so clicking one does not set off focusOutEvent while the user
        // is still editing.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        box->addWidget(b);
    }
    spin_->resize(kSpinWidth, kSpinHeight);
    connect(up_, &QToolButton::clicked, this, [this] { UpClick(); });
    connect(down_, &QToolButton::clicked, this, [this] { DownClick(); });
    // Connected before the first setText, so the starting 0 gets its colour too.
    connect(this, &QLineEdit::textChanged, this, [this] { updateColor(); });
    setText(QStringLiteral("0"));
    setTextMargins(0, 0, kSpinWidth + 2, 0);
}

TIntEdit::TextKind TIntEdit::classify(const QString &text, qint64 *value) const
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 i = t.toLongLong(&ok);
    if (ok && i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) {
        *value = i;
        return TextKind::Integer;
    }
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = t.toDouble(&ok);
    // The strict bound keeps the rounded result within int: 2147483646.6 becomes 2147483647, while
    // 2147483648 is Other. "1e3" passes as 1000, 2.5 as 2 and 3.5 as 4. value is left unset for
    // Other.
    if (ok && std::isfinite(d) && std::fabs(d) < double(std::numeric_limits<int>::max())) {
        *value = qint64(std::nearbyint(d)); // the default rounding mode: halves to even
        return TextKind::Number;
    }
    return TextKind::Other;
}

int TIntEdit::Value()
{
    qint64 v = 0;
    switch (classify(text(), &v)) {
    case TextKind::Integer:
        return int(v);
    case TextKind::Number:
        // The text is rewritten only without the focus, so reading the value does not disturb
        // typing: "2.6" returns 3 but stays as typed. The limits are not applied here.
        if (!hasFocus())
            setText(QString::number(v));
        return int(v);
    case TextKind::Other:
        break;
    }
    if (!hasFocus())
        setText(QString::number(lastGood_));
    return lastGood_;
}

int TIntEdit::ClampValue(int value) const
{
    // Equal bounds mean no limit. With 1 and 10, 15 becomes 10 and 0 becomes 1.
    if (min_ == max_)
        return value;
    if (value < min_)
        return min_;
    if (value > max_)
        return max_;
    return value;
}

void TIntEdit::SetValue(int value)
{
    // Stored before setText, whose textChanged handlers run at once and may ask for the value.
    lastGood_ = ClampValue(value);
    setText(QString::number(lastGood_));
}

void TIntEdit::beep() const
{
    QApplication::beep();
}

void TIntEdit::UpClick()
{
    if (isReadOnly())
        beep();
    else
        SetValue(Value() + increment_);
}

void TIntEdit::DownClick()
{
    if (isReadOnly())
        beep();
    else
        SetValue(Value() - increment_);
}

bool TIntEdit::IsValidChar(QChar key) const
{
    const char16_t c = key.unicode();
    bool valid = c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') ||
                 QLocale().decimalPoint() == QString(key) || (c < 32 && c != u'\r' && c != u'\n');
    // With the editor off, Backspace (8) and printable characters are refused; other control
    // characters keep the answer above.
    if (!editorEnabled_ && (c == 8 || c >= 32))
        valid = false;
    return valid;
}

void TIntEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up) {
        UpClick();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        DownClick();
        event->accept();
        return;
    }
    // Ctrl combinations skip the character filter below, so paste and cut need their own check for
    // a locked box.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (editorEnabled_ && !isReadOnly())
            QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Backspace && !editorEnabled_) {
        beep();
        return;
    }
    const QString t = event->text();
    if (!t.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QChar ch : t)
            if (!IsValidChar(ch)) {
                beep();
                return;
            }
    }
    QLineEdit::keyPressEvent(event);
}

void TIntEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A left click places the cursor itself; focus gained in other ways selects the whole text for
    // overtyping.
    if (event->reason() != Qt::MouseFocusReason || !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TIntEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    qint64 v = 0;
    if (classify(text(), &v) == TextKind::Other) {
        // Unreadable text must not turn into the lower bound unnoticed: put the old value back.
        lastError_ = QStringLiteral("无法识别的整数\"%1\"，已恢复为原来的值 %2").arg(text()).arg(lastGood_);
        // The message above quotes the bad text, so it is built before the text is replaced;
        // OnInvalidInput then finds the old value already back.
        setText(QString::number(lastGood_));
        if (OnInvalidInput)
            OnInvalidInput(lastError_);
        else if (isVisible())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), lastError_, this);
        return;
    }
    lastError_.clear();
    lastGood_ = ClampValue(int(v));
    // Puts the text in plain form, so "007" becomes "7"; equal text is left alone.
    if (text() != QString::number(lastGood_))
        setText(QString::number(lastGood_));
}

void TIntEdit::updateColor()
{
    qint64 v = 0;
    QColor color;
    switch (classify(text(), &v)) {
    case TextKind::Integer:
        color = Qt::black;
        break;
    case TextKind::Number:
        color = QColor(0, 255, 0);
        break;
    case TextKind::Other:
        color = Qt::red;
        break;
    }
    QPalette p = palette();
    if (p.color(QPalette::Text) != color) {
        p.setColor(QPalette::Text, color);
        setPalette(p);
    }
}

QSize TIntEdit::minimumSizeHint() const
{
    QSize s = QLineEdit::minimumSizeHint();
    const QFontMetrics fm(font());
    // With both fonts 16 pixels high this is 4 + 16 + 16 / 4 + 2 = 26.
    const int minHeight =
        4 + fm.height() + std::min(fm.height(), QFontMetrics(QApplication::font()).height()) / 4 + 2;
    s.setHeight(std::max(s.height(), minHeight));
    return s;
}

void TIntEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeSpin();
}

void TIntEdit::placeSpin()
{
    // At 100 by 24 the buttons lie at x 83, y 2, 15 by 20, within the 17 pixels the text margin
    // keeps free.
    spin_->setGeometry(width() - kSpinWidth - 2, 2, kSpinWidth, std::max(8, height() - 4));
}

} // namespace zq
