#pragma once
// The bar that carries tool bars in bands. A band whose control is a tool bar gets a chevron
// when its buttons do not all fit; the chevron opens a menu of the buttons that were cut,
// optionally followed by "自定义...".
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QWidget>

class QMenu;
class QAction;
class QToolBar;
class QToolButton;
class QLabel;

namespace zq {

class TReBar;

enum TCoolBandMaximize { bmNone, bmClick, bmDblClick };

class TReBand
{
public:
    QString Text;
    bool Break = true; // starts a new row
    QColor Color;      // used when ParentColor is off
    bool ParentColor = true;
    bool FixedSize = false;
    bool HorizontalOnly = false;
    int ImageIndex = -1;
    int MinHeight = 25;
    int MinWidth = 0;
    int Width = 40;
    bool Visible = true;
    bool Customizable = false;

    QWidget *Control() const { return control_; }
    void SetControl(QWidget *control);
    // Raised by "自定义..." (the tool bar has no dialog of its own here).
    std::function<void(TReBand &)> OnCustomize;

    // The far edge of the last visible button that is not a separator; -1 when the control
    // is no tool bar or has no button.
    int IdealWidth() const;
    bool HasChevron() const;
    // The band's area inside the bar, and the chevron's (empty when there is none).
    QRect Geometry() const;
    QRect ChevronRect() const;
    int Index() const;

private:
    friend class TReBar;
    TReBar *bar_ = nullptr;
    QPointer<QWidget> control_;
    QWidget *frame_ = nullptr;
    QLabel *label_ = nullptr;
    QToolButton *chevron_ = nullptr;
};

class TReBar : public QWidget
{
public:
    explicit TReBar(QWidget *parent = nullptr);
    ~TReBar() override;

    TReBand &AddBand(QWidget *control = nullptr, const QString &text = QString());
    int BandCount() const { return int(bands_.size()); }
    TReBand &GetItem(int index) { return *bands_[size_t(index)]; }
    // Lays the bands out again after their properties changed.
    void UpdateBands();

    bool ShowText = true;
    bool FixedOrder = false;
    bool Vertical = false;
    TCoolBandMaximize BandMaximize = bmClick;
    std::function<void()> OnChange;

    // The menu items of the buttons of a tool bar that lie at or beyond width: fresh items
    // that the caller takes over, in button order.
    static void BuildChevronItems(int width, QWidget *control, QList<QAction *> &items,
                                  bool vertical = false);
    // A menu item standing for a tool button: "-" for a separator, else its caption, icon,
    // enabled state and action, with the entries of its drop-down menu below it.
    static QAction *ButtonToMenuItem(QAction *button, QObject *owner);
    static void CopyMenuItems(QMenu *from, QMenu *to);
    // What pushing the chevron of a band does: fills the chevron menu and shows it (unless
    // show is false). False when the band has no tool bar.
    bool ChevronPushed(int band, bool show = true);
    QMenu *ChevronMenu() const { return chevronMenu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutBands();
    int rowHeight(int firstBand, int endBand) const;

    std::vector<std::unique_ptr<TReBand>> bands_;
    QMenu *chevronMenu_ = nullptr;
    bool buildingChevron_ = false;
};

} // namespace zq
