#pragma once
// One-line box that shows an element chosen elsewhere (a customer, a provider, an account
// book) and marks typed text that names no element.
#include <QColor>
#include <QLineEdit>

#include "framework/comm/ProgramIntf.h"

namespace zq {

class TElementEdit : public QLineEdit
{
public:
    explicit TElementEdit(QWidget *parent = nullptr);
    ~TElementEdit() override;

    bool HasElement() const { return bool(element_); }
    // Binds the element (or none): the text becomes its caption and the hint its hint.
    void SetElement(const Ref<IInterface> &element);
    Ref<IInterface> Element() const { return element_; }
    Guid GetElementID() const;

    QColor HasElementColor = QColor(0xA6, 0xCA, 0xF0); // sky blue
    QColor ChangeColor = Qt::white;
    QColor NoElementColor = Qt::white; // kept for the forms; not applied here

    // The background colour in use.
    QColor BackColor() const;
    // True while the box draws the red mark of text that names no element.
    bool ShowsInvalidMark() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setBackColor(const QColor &color);
    void DrawInvalidMark(QPainter &painter);

    Ref<IInterface> element_;
};

} // namespace zq
