#pragma once
// The user form "账户": name, password, display name and the rights grid with its role
// templates, for a new user or for changing an existing user's display name and rights. The
// server-book twin differs only in the element class it accepts and its column widths.
#include <functional>

#include <QDialog>

#include "framework/comm/NavigationIntf.h"
#include "framework/comm/ActionIntf.h"
#include "widgets/FormChanges.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class TAccountElement;
class TAdvDrawGrid;

class TFmAccount : public QDialog, public TInterfacedObject, public IEditDialog, public IAccountBookSyntax
{
    ZQ_INTERFACES(TInterfacedObject, IEditDialog, IAccountBookSyntax)
public:
    TFmAccount();
    ~TFmAccount() override;

    // ---- IEditDialog
    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    int ShowForEdit() override;
    int ShowForNew() override;

    // ---- IAccountBookSyntax: kept, nothing more.
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_.lock(); }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    // Sets every rights item's mask by the role template of that line of ComboBoxEx1.
    void ApplyRoleTemplate(int line);
    // The check of acNewOk / acEditOk: true when the form may close with OK.
    bool ValidateNew();
    bool ValidateEdit();
    bool IsEditMode() const { return editMode_; }

    QLineEdit *EUserName() const { return eUserName_; }
    QLineEdit *EPassWord() const { return ePassWord_; }
    QLineEdit *EPassWordConfim() const { return ePassWordConfim_; }
    QLineEdit *ENickName() const { return eNickName_; }
    QComboBox *ComboBoxEx1() const { return combo_; }
    TAdvDrawGrid *DrawGrid1() const { return grid_; }
    QCheckBox *CbContinue() const { return cbContinue_; }
    QPushButton *BtOK() const { return btOk_; }
    QPushButton *BtCancel() const { return btCancel_; }
    // The rights set shown in the grid.
    Ref<IInterface> RightsSet() const { return rights_; }

    // Shows the prepared form modally and answers its result (exec() when not set).
    static std::function<int(TFmAccount &form)> Runner;

    QString className() const override { return QStringLiteral("TFmAccount"); }

protected:
    virtual bool Accepts(TAccountElement *element) const;
    virtual QList<int> ColumnWidths() const { return {15, 104, 87, 80, 86, 77, 85, 79}; }

private:
    TAccountElement *accepted(IInterface *element) const;
    int showModal();
    void okClicked();
    // 取消, Esc and the close box: a form with changes asks before they are given up.
    void reject() override;
    void warn(const QString &text, QWidget *focus);
    // Refuses rights that would take user management from the administrator, the logged-in
    // user or the last user who holds it.
    bool rightsChangeAllowed();
    void applyColumnWidths();

    Ref<TAccountElement> work_;
    Ref<IInterface> rights_;
    WeakRef<ISqlAccountBookElement> book_;
    bool editMode_ = false;
    bool heldUserRight_ = false;

    QLabel *lUserName_;
    QLineEdit *eUserName_;
    QLabel *lPassWord_;
    QLineEdit *ePassWord_;
    QLabel *lPassWordConfim_;
    QLineEdit *ePassWordConfim_;
    QLineEdit *eNickName_;
    QComboBox *combo_;
    TAdvDrawGrid *grid_;
    QCheckBox *cbContinue_;
    QPushButton *btOk_;
    QPushButton *btCancel_;
    TFormChanges changes_{this};
};

class TFmMD5Account : public TFmAccount
{
public:
    QString className() const override { return QStringLiteral("TFmMD5Account"); }

protected:
    bool Accepts(TAccountElement *element) const override;
    QList<int> ColumnWidths() const override { return {15, 96, 73, 65, 70, 69, 69, 79}; }
};

// Installs the user form and the reset question into the user elements; false removes them.
void InstallUserForms(bool install = true);

} // namespace zq
