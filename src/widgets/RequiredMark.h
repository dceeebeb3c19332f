#pragma once
// The red "*" after the caption of a box that must be filled: the hint of an empty one says that
// such items are required.
class QWidget;

namespace zq {

// caption (a label or a flat button) followed by the mark, in one widget of caption's parent that
// takes caption's place in a layout. caption keeps its text.
QWidget *WithRequiredMark(QWidget *caption);

} // namespace zq
