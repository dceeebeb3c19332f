#pragma once
// The entry form every document shares: the title and the draft box, the number with its
// "单据编号>>" button, the date, the counterpart chosen from its folder, the employee, the
// remarks, and "确定" with its drop-down (存为草稿 / 单据过帐), "取消" and "continue with a new
// one" with its keep menu. A kind adds its own controls below the header. The form never writes
// to the book: the document and its operation object do.
#include <functional>
#include <initializer_list>
#include <utility>

#include <QDialog>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/ElementIntf.h"
#include "framework/comm/NavigationIntf.h"
#include "framework/comm/ActionIntf.h"
#include "widgets/FormChanges.h"
#include "documents/KindVoucher.h"
#include "widgets/EditDialog.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zq {

class TElementEdit;

inline constexpr Guid GUID_DialogGroupStock = Guid::literal("{5B0E3D1A-7C62-4E0B-9A51-2F8D6C4E1B73}");

// The texts and the counterpart folder of one kind's form.
struct TVoucherFormText
{
    QString Caption;        // 入库单
    QString DateLabel;      // 入库日期
    QString PartnerName;    // 供货商 (balloons)
    QString PartnerButton;  // 供货商...
    Guid PartnerFolder;     // the folder the counterpart is chosen from; null: no counterpart
    QString ContinueText;   // 保存后,继续新增入库单
    QString ConfirmText;    // the posting question
    QString ConfirmCaption; // 入库录入
};

class TFmVoucher : public TEditDialog, public IAccountBookSyntax
{
public:
    explicit TFmVoucher(const TVoucherFormText &text, QWidget *parent = nullptr);
    ~TFmVoucher() override;

    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return TEditDialog::addRef(); }
    uint32_t release() override { return TEditDialog::release(); }

    int ShowForEdit() override;
    int ShowForNew() override;
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_.lock(); }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    // How a shown form is run until it closes: tests drive it with keys and clicks and close it
    // through its own buttons. Without a runner the form runs modally.
    using Runner = std::function<void(TFmVoucher &)>;
    static void SetRunner(Runner runner);

    // ---- What the buttons do
    void OkClicked();
    void OkAsDraft();
    void OkAsPost();
    // 取消, Esc and the close box: a form with changes asks before they are given up.
    void reject() override;
    void SetNumber();
    // Chooses the counterpart through the selection dialog; search: the typed text or empty;
    // folder: another folder than the kind's own.
    bool ChoosePartner(const QString &search, const Guid &folder = GUID_NULL)
    {
        return ChooseInto(EPartner, search, folder);
    }
    // Chooses into an element box from the folder it was added with (or folder); an element that
    // does not answer the box's kind is not taken.
    bool ChooseInto(TElementEdit *edit, const QString &search, const Guid &folder = GUID_NULL);

    // The last balloon the checks showed (title, text), for the status line and the tests.
    QString BalloonTitle, BalloonText;
    void ShowBalloon(QWidget *control, const QString &title, const QString &text);

    QLabel *Title;
    QCheckBox *EIsDraft;
    QPushButton *LSn;
    QLineEdit *ESN;
    QPushButton *BSelectPartner;
    TElementEdit *EPartner;
    QLabel *LDate;
    QLabel *LEmployee;
    QDateEdit *EVrDate;
    QComboBox *EEmployee;
    QPlainTextEdit *EComments;
    QCheckBox *CbContinue;
    QToolButton *BOption;
    QPushButton *BtOK;
    QToolButton *SbSave;
    QPushButton *BtCancel;
    QMenu *SaveMenu;

protected:
    // ---- What a kind tells
    virtual QString NewNumber() = 0;
    // The keep menu of the working copy (null: none).
    virtual Ref<IContextMenuAble> HoldMenu() { return {}; }
    // The counterpart changed through the dialog or the Enter key.
    virtual void PartnerChosen() {}
    // The kind's own checks after the number and the counterpart; false leaves the form open.
    virtual bool ValidateContent() { return true; }
    // The kind's check of a typed number, before the counterpart's.
    virtual bool ValidateNumber() { return true; }
    // What a posting of the form's lines would take out of a room beyond its stock; none for a
    // kind that takes no stock out.
    virtual QList<TShortLine> ShortLinesOfContent() { return {}; }
    // Whether the user accepted the short lines of the posting being stored; read once, by the
    // kind's SaveToElement, so that the save does not ask again.
    bool TakeShortStockAccepted() { return std::exchange(shortAccepted_, false); }
    // The form was shown for a new document.
    bool IsNewEntry() const { return isNew_; }
    // An element box besides the counterpart: chosen from folder (kind: what the chosen element
    // must answer, null anything), by its button, a double-click or Enter after typing.
    void AddChoice(TElementEdit *edit, const Guid &folder, const Guid &kind = GUID_NULL);
    void SetChoiceKind(TElementEdit *edit, const Guid &kind);

    // Number, counterpart, the kind's checks, then the posting question.
    virtual bool Validate();
    // A money, date or text box moves on with Enter and the arrows; the memo and the grid keep
    // their keys, and a box with its own Enter handling keeps Enter.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Boxes whose Enter is their own.
    QList<QWidget *> OwnEnter;
    // The form's layout, top to bottom: the title, Header, Body, the memo and the buttons. Header
    // is a grid of caption and box pairs in columns 0 to 5 (number, date, employee; a kind with a
    // counterpart has it in row 1 over columns 1 to 3); a kind adds its boxes to it and its own part
    // below to Body. The memo takes the height the form is given, unless SetBodyGrows gives it
    // to Body (a form with line grids).
    QVBoxLayout *Form = nullptr;
    QGridLayout *Header = nullptr;
    QVBoxLayout *Body = nullptr;
    void SetBodyGrows();
    // A row at the foot of Body: left's widgets, the free width, then right's widgets; widgets that
    // read as one (a sum and its terms) go in one group, so a wider form does not part them.
    QHBoxLayout *AddBodyRow(std::initializer_list<QWidget *> left,
                            std::initializer_list<QWidget *> right = {});

    TVoucherFormText text_;
    WeakRef<ISqlAccountBookElement> book_;

    bool confirmPost_ = false;

private:
    bool shortAccepted_ = false;
    struct TChoice
    {
        TElementEdit *Edit;
        Guid Folder, Kind;
        bool Edited = false;
    };
    TChoice *choiceOf(QObject *edit);
    int run(bool isNew);
    void layOut();
    QList<TChoice> choices_;
    TFormChanges changes_{this};
    bool isNew_ = false;
};

} // namespace zq
