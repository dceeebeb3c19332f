/*
 * Puts a caption and a red star side by side in a new holder widget.
 */
#include "RequiredMark.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zq {

QWidget *WithRequiredMark(QWidget *caption)
{
    // The parent is read first, because adding the caption to the row moves it into the holder.
    auto *holder = new QWidget(caption->parentWidget());
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(caption);
    auto *mark = new QLabel(QStringLiteral("*"), holder);
    mark->setObjectName(QStringLiteral("RequiredMark"));
    QPalette p = mark->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    mark->setPalette(p);
    row->addWidget(mark);
    // Keeps the star next to the caption when the holder is wider.
    row->addStretch(1);
    return holder;
}

} // namespace zq
