#pragma once
// Whether the user changed what a form shows since it was shown: what its inputs hold (boxes,
// choices, ticks, dates, the cells of its grids) is read when the form is shown and again when
// it is closed without saving, and the one question asked before changes are thrown away.
#include <QList>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace zq {

class TFormChanges
{
public:
    explicit TFormChanges(QWidget *form) : form_(form) {}

    // Inputs whose state is no change to the record (e.g. "continue with a new one").
    void Ignore(QWidget *input) { ignored_.append(input); }
    // What the form shows now counts as unchanged.
    void Mark();
    bool Changed() const;
    // Asked at 取消 (and Esc, and the close box): true when the form may close, that is nothing
    // changed or the user answered 是 to "放弃所做的修改吗?".
    bool MayClose() const;

private:
    QStringList state() const;

    QPointer<QWidget> form_;
    QList<QPointer<QWidget>> ignored_;
    QStringList marked_;
};

} // namespace zq
