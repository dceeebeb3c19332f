#pragma once
// The login dialog (account book, user name, password) and the splash window of start-up.
#include <functional>

#include <QDialog>
#include <QFileDialog>
#include <QWidget>

#include "framework/comm/ProgramIntf.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zq {

class TFmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFmLogin(QWidget *parent = nullptr);
    ~TFmLogin() override;

    // The book to log in to (may be null); its user names fill the user list.
    void SetAccountBook(const Ref<ISqlAccountBookElement> &book);
    Ref<IInterface> AccountBookElement() const { return book_; }
    void SetUserNames(const QString &lines);
    void SetUserName(const QString &name);
    QString UserName() const;
    QString Password() const;
    // Opens the panel of further options exactly when no book is given.
    void InitOptionsPanel(bool bookGiven);
    bool IsOptionsOpen() const;

    // The file choice: opens path as a book of the product; on success it replaces the book
    // held so far (which is closed). False, with the message, when the file is no book.
    bool SelectFromFile(const QString &path);
    // The recent-list choice through the program's selection.
    void SelectFromRecent();
    // The books (*.wdb) in a folder: none is said, one is taken, several are offered through the
    // program's selection. False when no book was taken.
    bool SelectFromFolder(const QString &folder);
    // The file dialog of the browse button; cancelling it changes nothing.
    void BrowseFile();
    // Asks for the folder of "从文件夹中选择"; empty when cancelled. A folder dialog unless replaced.
    std::function<QString(QWidget *parent)> ChooseFolder;

    QComboBox *EUserName() const { return userName_; }
    QLineEdit *EPassWrd() const { return password_; }
    QLineEdit *EAccoutBook() const { return bookEdit_; }
    QPushButton *BtOk() const { return ok_; }
    QPushButton *BtCancel() const { return cancel_; }
    QToolButton *BtBrowse() const { return browse_; }
    QAction *AcOption() const { return acOption_; }
    QRadioButton *RFromFolder() const { return fromFolder_; }

    static constexpr int BaseHeight = 234;
    static constexpr int MoreHeight = 96;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void optionExecuted();
    void selectExecuted();
    void updateOk();
    void takeBook(const Ref<ISqlAccountBookElement> &book);
    void showBookText();
    // Takes the book of the chosen shortcut; false when none was chosen or it did not open.
    bool takeShortcut(IInterfaceList *shortcuts);

    Ref<IInterface> book_;
    QWidget *banner_;
    QComboBox *userName_;
    QLineEdit *password_;
    QWidget *more_;
    QToolButton *selectButton_;
    QLineEdit *bookEdit_;
    QToolButton *browse_;
    QString bookText_;
    QRadioButton *fromList_;
    QRadioButton *fromFolder_;
    QPushButton *ok_;
    QPushButton *cancel_;
    QPushButton *optionButton_;
    QAction *acOption_;
    QAction *acSelect_;
};

// Opens a book for use by its address through the program's one road (see
// TKestromaProgram::OpenAccountBook); null when it cannot be opened, a file book's reason told.
Ref<ISqlAccountBookElement> OpenBookForUse(const AccountBookAddress &address);

// The file dialog of the login: a file that is no book of the product keeps it open.
class TAccountBookFileDialog : public QFileDialog
{
public:
    explicit TAccountBookFileDialog(QWidget *parent);
    void accept() override;
};

// The splash window: a white borderless window with a navy frame and the product's picture.
class TFmCopyRight : public QWidget
{
public:
    TFmCopyRight();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The banner picture shared by the login dialog, the splash window and the about box.
void PaintProductBanner(QPainter &painter, const QRect &rect);

// A widget that paints the banner over its whole area.
class TProductBanner : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zq
