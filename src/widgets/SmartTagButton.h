#pragma once
// The small drop-down button that the program object can show on the active form.
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QMenu;

namespace zq {

class TSmartTagButton : public QWidget
{
public:
    // 0 hidden, 1 normal, 2 hot (mouse over), 3 down (menu open).
    struct Appearance
    {
        int margin;
        int arrowWidth;
        QColor fill;
        QColor frame;
    };
    static const Appearance &AppearanceOf(int state);

    // Created without owner and hidden.
    TSmartTagButton();
    ~TSmartTagButton() override;

    void SetMenu(QMenu *menu) { menu_ = menu; }
    QMenu *Menu() const { return menu_; }
    bool IsDown() const { return down_; }
    void SetHot(bool hot);
    void SetDown(bool down);
    int State() const;
    QSize SizeForState(int state) const;
    // Clears Hot when the cursor has left the button (run by the 500 ms timer while Hot).
    void CheckHot();
    // Opens the menu below the button when one is set and it is not open yet.
    void Popup();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateSize();
    QPointer<QMenu> menu_;
    QPixmap glyph_;
    bool hot_ = false;
    bool down_ = false;
    QTimer timer_;
};

} // namespace zq
