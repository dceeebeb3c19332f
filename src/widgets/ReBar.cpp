#include "ReBar.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include "MenuActions.h"
#include "framework/comm/MenuItems.h"

namespace zq {

namespace {
constexpr int kChevronWidth = 14;
constexpr int kBandGap = 2;

// The far edge of a button in its tool bar, along the bar's direction.
int farEdge(QToolBar *bar, QAction *action, bool vertical)
{
    // Without a widget for the action the result is -1, which is below any real edge. Otherwise it
    // is one past the last pixel: a button at left 10 with width 23 gives 33.
    QWidget *w = bar->widgetForAction(action);
    if (!w)
        return -1;
    const QRect g = w->geometry();
    return vertical ? g.top() + g.height() : g.left() + g.width();
}
} // namespace

// ---- Band

void TReBand::SetControl(QWidget *control)
{
    if (control_ == control)
        return;
    // The old control is detached, not deleted, so whoever holds it must dispose of it or place it
    // elsewhere.
    if (control_ && frame_)
        control_->setParent(nullptr);
    control_ = control;
    if (control_ && frame_) {
        control_->setParent(frame_);
        // Changing the parent hides a widget, so it has to be shown again; the chevron is then
        // raised because the new child would lie on top of it.
        control_->show();
        if (chevron_)
            chevron_->raise();
    }
    if (bar_)
        bar_->UpdateBands();
}

int TReBand::IdealWidth() const
{
    auto *bar = qobject_cast<QToolBar *>(control_.data());
    if (!bar)
        return -1;
    const bool vertical = bar_ && bar_->Vertical;
    int edge = -1;
    // Separators are left out so that a trailing one cannot call up a chevron by itself.
    for (QAction *a : bar->actions())
        if (a->isVisible() && !a->isSeparator())
            edge = farEdge(bar, a, vertical);
    return edge;
}

bool TReBand::HasChevron() const
{
    // Tests the explicit hidden flag, not isVisible(), so the answer also holds before the bar
    // itself is on screen.
    return chevron_ && !chevron_->isHidden();
}

QRect TReBand::Geometry() const
{
    return frame_ ? frame_->geometry() : QRect();
}

QRect TReBand::ChevronRect() const
{
    return HasChevron() ? chevron_->geometry() : QRect();
}

int TReBand::Index() const
{
    if (!bar_)
        return -1;
    for (int i = 0; i < bar_->BandCount(); ++i)
        if (&bar_->GetItem(i) == this)
            return i;
    return -1;
}

// ---- Bar

TReBar::TReBar(QWidget *parent) : QWidget(parent)
{
    resize(150, 75);
    setAutoFillBackground(true);
}

TReBar::~TReBar() = default;

TReBand &TReBar::AddBand(QWidget *control, const QString &text)
{
    auto band = std::make_unique<TReBand>();
    band->bar_ = this;
    band->Text = text;
    band->frame_ = new QWidget(this);
    band->label_ = new QLabel(band->frame_);
    band->chevron_ = new QToolButton(band->frame_);
    band->chevron_->setText(QStringLiteral("»"));
    band->chevron_->setAutoRaise(true);
    band->chevron_->setFocusPolicy(Qt::NoFocus);
    band->chevron_->hide();
    // The pointer stays good while bands_ grows, because the vector moves only the unique_ptrs.
    // The index is looked up at the click, not stored here.
    TReBand *raw = band.get();
    connect(band->chevron_, &QToolButton::clicked, this, [this, raw] { ChevronPushed(raw->Index()); });
    bands_.push_back(std::move(band));
    // The frame and the place in bands_ must exist by now: SetControl puts the control into the
    // frame and lays out the whole bar.
    raw->SetControl(control);
    raw->frame_->show();
    // SetControl returns early for a null control, so a band without one gets its layout here.
    UpdateBands();
    return *raw;
}

void TReBar::UpdateBands()
{
    layoutBands();
    updateGeometry();
    update();
}

// Takes the half-open range [firstBand, endBand) and gives the tallest visible band, each at least
// MinHeight; 0 when all are hidden.
int TReBar::rowHeight(int firstBand, int endBand) const
{
    int h = 0;
    for (int i = firstBand; i < endBand; ++i) {
        const TReBand &b = *bands_[size_t(i)];
        if (!b.Visible)
            continue;
        int ch = b.MinHeight;
        if (b.control_)
            ch = std::max(ch, b.control_->sizeHint().height());
        h = std::max(h, ch);
    }
    return h;
}

void TReBar::layoutBands()
{
    int y = 0;
    size_t i = 0;
    // The search for the end starts at i + 1, so Break of the very first band has no effect and
    // each pass advances by at least one band.
    while (i < bands_.size()) {
        // A row: this band and the following ones up to the next break.
        size_t end = i + 1;
        while (end < bands_.size() && !bands_[end]->Break)
            ++end;
        const int h = rowHeight(int(i), int(end));
        int x = 0;
        for (size_t k = i; k < end; ++k) {
            TReBand &b = *bands_[k];
            b.frame_->setVisible(b.Visible);
            if (!b.Visible)
                continue;
            // The last visible band of a row takes the remaining width. In a bar 300 wide, a first
            // band of Width 100 ends the row's used part at 102 with the gap, and the second gets
            // 198.
            bool last = true;
            for (size_t j = k + 1; j < end; ++j)
                last = last && !bands_[j]->Visible;
            int w = std::max(b.Width, b.MinWidth);
            if (last)
                w = std::max(b.MinWidth, width() - x);
            b.frame_->setGeometry(x, y, w, h);
            // With ParentColor on, the frame paints no background and the bar's own shows through.
            b.frame_->setAutoFillBackground(!b.ParentColor);
            if (!b.ParentColor) {
                QPalette p = b.frame_->palette();
                p.setColor(QPalette::Window, b.Color);
                b.frame_->setPalette(p);
            }
            int cx = 2;
            const bool text = ShowText && !b.Text.isEmpty();
            b.label_->setVisible(text);
            if (text) {
                b.label_->setText(b.Text);
                const int lw = b.label_->sizeHint().width();
                b.label_->setGeometry(cx, 0, lw, h);
                cx += lw + 4;
            }
            // The space right of the label. An IdealWidth of -1, meaning no tool bar or no button,
            // never brings up the chevron.
            const int area = std::max(0, w - cx);
            const int ideal = b.IdealWidth();
            const bool chevron = ideal >= 0 && ideal > area;
            if (b.control_) {
                // A tool bar keeps its full length and is cut by the band, so that the buttons
                // that do not fit are the ones the chevron offers.
                const bool isBar = qobject_cast<QToolBar *>(b.control_.data()) != nullptr;
                const int cw = isBar ? std::max(area, b.control_->sizeHint().width()) : area;
                b.control_->setGeometry(cx, 0, cw, h);
            }
            b.chevron_->setVisible(chevron);
            if (chevron) {
                b.chevron_->setGeometry(w - kChevronWidth, 0, kChevronWidth, h);
                b.chevron_->raise();
            }
            x += w + kBandGap;
        }
        y += h + kBandGap;
        i = end;
    }
}

// Walks the rows as layoutBands does, but with the bands' own widths instead of the stretched last
// one. One default band without a control asks for 42 by 27, which the minimum raises to 150 by
// 27.
QSize TReBar::sizeHint() const
{
    int y = 0, w = 0;
    size_t i = 0;
    while (i < bands_.size()) {
        size_t end = i + 1;
        while (end < bands_.size() && !bands_[end]->Break)
            ++end;
        int rw = 0;
        for (size_t k = i; k < end; ++k)
            if (bands_[k]->Visible)
                rw += std::max(bands_[k]->Width, bands_[k]->MinWidth) + kBandGap;
        w = std::max(w, rw);
        y += rowHeight(int(i), int(end)) + kBandGap;
        i = end;
    }
    return QSize(std::max(w, 150), std::max(y, 25));
}

QSize TReBar::minimumSizeHint() const
{
    // Width 0 lets a parent layout shrink the bar freely; the buttons cut off then move to the
    // chevron menu.
    return QSize(0, sizeHint().height());
}

void TReBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size hint does not depend on the current size, so only the layout is redone, without
    // updateGeometry.
    layoutBands();
}

void TReBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // drawRect puts its outline one pixel beyond the given width and height, hence the adjustment.
    for (const auto &b : bands_)
        if (b->Visible)
            p.drawRect(b->frame_->geometry().adjusted(0, 0, -1, -1));
}

void TReBar::BuildChevronItems(int width, QWidget *control, QList<QAction *> &items, bool vertical)
{
    auto *bar = qobject_cast<QToolBar *>(control);
    if (!bar)
        return;
    for (QAction *a : bar->actions()) {
        if (!a->isVisible())
            continue;
        // Separators past the limit are taken too. The new actions have no parent, so the caller
        // must adopt or delete them.
        if (farEdge(bar, a, vertical) >= width)
            items.append(ButtonToMenuItem(a, nullptr));
    }
}

QAction *TReBar::ButtonToMenuItem(QAction *button, QObject *owner)
{
    if (button->isSeparator()) {
        return NewMenuAction(MenuSeparator(), owner);
    }
    auto *item = new QAction(owner);
    item->setText(button->text());
    item->setIcon(button->icon());
    item->setEnabled(button->isEnabled());
    item->setCheckable(button->isCheckable());
    item->setChecked(button->isChecked());
    // The button is the context object, so the connection ends with it and a leftover item cannot
    // reach a deleted action.
    QObject::connect(item, &QAction::triggered, button, [button] { button->trigger(); });
    if (QMenu *dropDown = button->menu()) {
        // setMenu does not take ownership and an action cannot be a widget's parent, so the
        // submenu is tied to the item's destruction below.
        auto *sub = new QMenu;
        CopyMenuItems(dropDown, sub);
        item->setMenu(sub);
        QObject::connect(item, &QObject::destroyed, sub, &QObject::deleteLater);
    }
    return item;
}

// Copies texts and states as they are now and forwards triggers to the source actions. Submenus
// are copied recursively and belong to the target menu.
void TReBar::CopyMenuItems(QMenu *from, QMenu *to)
{
    for (QAction *src : from->actions()) {
        if (src->isSeparator()) {
            to->addSeparator();
            continue;
        }
        QAction *copy = to->addAction(src->icon(), src->text());
        copy->setEnabled(src->isEnabled());
        copy->setVisible(src->isVisible());
        copy->setData(src->data());
        QObject::connect(copy, &QAction::triggered, src, [src] { src->trigger(); });
        if (QMenu *subFrom = src->menu()) {
            auto *subTo = new QMenu(to);
            subTo->setTitle(src->text());
            CopyMenuItems(subFrom, subTo);
            copy->setMenu(subTo);
        }
    }
}

bool TReBar::ChevronPushed(int index, bool show)
{
    // The flag refuses a nested call while the items are being collected.
    if (buildingChevron_ || index < 0 || index >= BandCount())
        return false;
    TReBand &band = GetItem(index);
    if (!qobject_cast<QToolBar *>(band.Control()))
        return false;
    buildingChevron_ = true;
    const QRect control = band.Control()->geometry();
    // The part of the control inside the band, from its start to the frame's far edge.
    const int visible = (Vertical ? band.Geometry().height() : band.Geometry().width()) -
                        (Vertical ? control.top() : control.left());
    QList<QAction *> items;
    // The 5 pixels make a button that only just fits count as cut: with a frame 200 wide and the
    // control at 2, those with a far edge of 193 or more are listed.
    BuildChevronItems(visible - 5, band.Control(), items, Vertical);
    if (band.Customizable) {
        auto *sep = new QAction(nullptr);
        sep->setSeparator(true);
        items.append(sep);
        auto *custom = new QAction(QStringLiteral("自定义..."), nullptr);
        TReBand *raw = &band;
        connect(custom, &QAction::triggered, this, [raw] {
            if (raw->OnCustomize)
                raw->OnCustomize(*raw);
        });
        items.append(custom);
    }
    if (!chevronMenu_)
        chevronMenu_ = new QMenu(this);
    chevronMenu_->clear(); // deletes the former items, which the menu owns
    for (QAction *a : items) {
        // addAction alone does not take ownership; with the menu as parent, the next clear()
        // deletes the action.
        a->setParent(chevronMenu_);
        chevronMenu_->addAction(a);
    }
    buildingChevron_ = false;
    if (show) {
        // A band can be pushed without a visible chevron; the menu then opens at the frame's right
        // edge. Both rectangles are in the frame's coordinates, as mapToGlobal needs.
        const QRect r =
            band.ChevronRect().isValid() ? band.ChevronRect() : QRect(band.Geometry().width() - 1, 0, 1, 1);
        const QPoint corner = Vertical ? r.bottomRight() : r.bottomLeft();
        chevronMenu_->popup(band.frame_->mapToGlobal(corner));
    }
    return true;
}

} // namespace zq
