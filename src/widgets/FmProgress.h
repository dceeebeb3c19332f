#pragma once
// The small translucent window of a long operation: a text, a bar and a stop button.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zq {

class TFmProgress : public QWidget
{
public:
    explicit TFmProgress(QWidget *parent = nullptr);

    QLabel *Linfo() const { return linfo_; }
    QProgressBar *ProgressBar1() const { return bar_; }
    QPushButton *Estop() const { return stop_; }
    // Set by the stop button; the operation decides what to do about it.
    bool IsStopped() const { return stopped_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *linfo_;
    QProgressBar *bar_;
    QPushButton *stop_;
    bool stopped_ = false;
};

} // namespace zq
