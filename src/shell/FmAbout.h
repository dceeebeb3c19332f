#pragma once
// The about box: the program's name and version and the libraries it runs on with theirs.
#include <functional>

#include <QDialog>
#include <QList>
#include <QPair>

class QLabel;
class QPushButton;

namespace zq {

// The libraries the program runs on, each with the version found at run time.
QList<QPair<QString, QString>> RuntimeLibraryVersions();

class TFmAbout : public QDialog
{
public:
    TFmAbout(const QString &programCaption, const QString &version, QWidget *parent = nullptr);

    QLabel *ProductName() const { return productName_; }
    QLabel *LbVersion() const { return version_; }
    QLabel *LbADOVersion() const { return adoVersion_; }
    QLabel *LbLibraries() const { return libraries_; }
    QPushButton *BtOk() const { return ok_; }

    // Shows the dialog modally (exec() when not set); tests look at it instead.
    static std::function<int(TFmAbout &dialog)> Runner;
    int Run();

private:
    QLabel *productName_;
    QLabel *version_;
    QLabel *ieVersion_;
    QLabel *adoVersion_;
    QLabel *libraries_;
    QPushButton *ok_;
};

} // namespace zq
