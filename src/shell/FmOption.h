#pragma once
// The options dialog: the default account book (a file, or a server book with its server,
// database, role and SSL mode), the update server and its automatic check, and printing.
#include <functional>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;

namespace zq {

class TOption;
struct TServerBookSettings;

class TFmOption : public QDialog
{
public:
    explicit TFmOption(TOption &options, QWidget *parent = nullptr);

    // Fills the controls from the options.
    void LoadFromOptions();
    // Stores the controls into the options; false, with a balloon at the control and nothing
    // stored, when the server page lacks its server or role.
    bool Apply();
    // The server page as settings (for the test button and the stored values).
    TServerBookSettings ServerSettings() const;

    QTabWidget *PageControl() const { return pages_; }
    QRadioButton *RbServerBook() const { return serverBook_; }
    QStackedWidget *Notebook() const { return notebook_; }
    QLineEdit *EFileName() const { return fileName_; }
    QLineEdit *ESrvIP() const { return server_; }
    QLineEdit *EDatabase() const { return database_; }
    QLineEdit *ERole() const { return role_; }
    QComboBox *ESslMode() const { return sslMode_; }
    QLineEdit *ESslRootCert() const { return sslRootCert_; }
    QPushButton *AcTestServer() const { return testServer_; }
    QLineEdit *EUpdateServer() const { return updateServer_; }
    QCheckBox *AcAutoCheckNewVersion() const { return autoCheck_; }
    QRadioButton *EPrinStyle(int index) const { return index == 0 ? printList_ : printPage_; }
    QCheckBox *EPrintFoot() const { return printFoot_; }
    QCheckBox *EPrintPageSum() const { return printPageSum_; }
    QPushButton *BtOk() const { return ok_; }
    QPushButton *BtCancel() const { return cancel_; }

    // What the test and update buttons run (the program object's tests and update wizard).
    std::function<void(const QString &file)> OnTestDataFile;
    std::function<void(const TServerBookSettings &settings)> OnTestServer;
    std::function<void()> OnCheckUpdate;
    // Chooses a file for the file page (a file dialog when not set); empty when cancelled.
    static std::function<QString(QWidget *parent, const QString &current)> ChooseFile;
    // Shows the dialog modally (exec() when not set); tests work the controls instead.
    static std::function<int(TFmOption &dialog)> Runner;
    int Run();

private:
    QWidget *buildConnectionPage();
    QWidget *buildUpdatePage();
    QWidget *buildPrintPage();
    void selectFile();
    // False, with the balloon, when the file in EFileName does not exist.
    bool fileExists();
    void showFileProperties();
    void openFileLocation();
    void testServer();

    TOption &options_;
    QTabWidget *pages_;
    QRadioButton *fileBook_ = nullptr;
    QRadioButton *serverBook_ = nullptr;
    QStackedWidget *notebook_ = nullptr;
    QLineEdit *fileName_ = nullptr;
    QPushButton *selectFile_ = nullptr;
    QPushButton *fileOption_ = nullptr;
    QPushButton *fileLocation_ = nullptr;
    QLineEdit *server_ = nullptr;
    QLineEdit *database_ = nullptr;
    QLineEdit *role_ = nullptr;
    QRadioButton *verifyRole_ = nullptr;
    QRadioButton *verifySystem_ = nullptr;
    QComboBox *sslMode_ = nullptr;
    QLineEdit *sslRootCert_ = nullptr;
    QPushButton *testServer_ = nullptr;
    QLineEdit *updateServer_ = nullptr;
    QCheckBox *autoCheck_ = nullptr;
    QPushButton *testUpdate_ = nullptr;
    QRadioButton *printList_ = nullptr;
    QRadioButton *printPage_ = nullptr;
    QCheckBox *printFoot_ = nullptr;
    QCheckBox *printPageSum_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *apply_ = nullptr;
};

} // namespace zq
