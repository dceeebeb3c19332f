#pragma once
// One-line box for a whole number with a spin button (quantities, discounts, copies).
#include <functional>

#include <QLineEdit>

class QToolButton;

namespace zq {

class TIntEdit : public QLineEdit
{
public:
    explicit TIntEdit(QWidget *parent = nullptr);

    // The text as an integer, else as a number rounded half to even; text that is neither
    // keeps the last value that could be read.
    int Value();
    void SetValue(int value);
    void SetMinValue(int v) { min_ = v; }
    void SetMaxValue(int v) { max_ = v; }
    void SetIncrement(int v) { increment_ = v; }
    void SetEditorEnabled(bool on) { editorEnabled_ = on; }

    // Equal bounds mean no bounds.
    int ClampValue(int value) const;
    virtual bool IsValidChar(QChar key) const;
    virtual void UpClick();
    virtual void DownClick();

    QString LastInputError() const { return lastError_; }
    // Called with the reason when unreadable text was put back to the last value.
    std::function<void(const QString &message)> OnInvalidInput;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QSize minimumSizeHint() const override;

private:
    enum class TextKind { Integer, Number, Other };
    TextKind classify(const QString &text, qint64 *value) const;
    void updateColor();
    void placeSpin();
    void beep() const;

    QWidget *spin_;
    QToolButton *up_;
    QToolButton *down_;
    int min_ = 0;
    int max_ = 0;
    int increment_ = 1;
    bool editorEnabled_ = true;
    int lastGood_ = 0;
    QString lastError_;
};

} // namespace zq
