#pragma once
// The dealer's own company: one record per book, kept as tagged text in DbOption and edited in
// the dialog "本公司".
#include <optional>

#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/BaseElement.h"
#include "framework/comm/ProgramIntf.h"

namespace zq {

inline constexpr Guid MyCompanyOptionID = Guid::literal("{44C7E98F-D097-4E9C-9867-E3E38FD59CE0}");
inline constexpr Guid GUID_DialogGroupBaseInfo = Guid::literal("{0C5B7E62-3A49-4F1D-9E8B-6D2A41F7C3B5}");

class TMyCompanyElement : public TInfoElement,
                          public IMyCompanyElement,
                          public IHrefElement,
                          public IViewElement,
                          public ISynchronizationAble,
                          public IAccountBookSyntax
{
    ZQ_INTERFACES(TInfoElement, IMyCompanyElement, IHrefElement, IViewElement, ISynchronizationAble,
                  IAccountBookSyntax)
public:
    // The fields in the order of their index.
    enum Field {
        CompanyName,
        Spokesman_Name,
        Address,
        Phone,
        MailCode,
        Fax,
        Email,
        Employees,
        InitialMoney,
        TaxCode,
        Bankofdeposit,
        Acount,
        FieldCount
    };

    TMyCompanyElement();

    // The caption a field is shown and named by ("本公司名称", "代表人" ...); the employees' list
    // "员工列表".
    static QString FieldCaption(int index);
    // Index 8 as plain decimal text with "."; other indexes outside the fields give "".
    QString GetFieldByIndex(int index) const;
    // Short fields (0 to 6) keep their first 50 GBK bytes; index 8 reads money, 0 when no number.
    void SetFieldByIndex(int index, const QString &value);
    // The stored text: one "<__Name>value</__Name>" per field, each after CRLF, by name (escaped
    // as TaggedRecord does when a value needs it).
    QString ToStoredText() const;
    // Sets each field whose tag is present; others keep their values.
    void FromStoredText(const QString &text);
    // Empties the seven short fields, the tax number, bank and account; marks not loaded.
    void Clear() override;
    // IID, loaded flag and the twelve fields (not the comment text).
    void AssignTo(TMyCompanyElement *dest) const;
    HResult DoLoad() override;
    // Refused (E_FAIL, told) when a field holds what cannot be stored as typed (a NUL, half a
    // character); refused (E_ABORT, told) when the stored text is no longer the one read: another
    // desk saved.
    HResult Save() override;
    HResult Edit() override;
    QString BuildPage();
    Ref<IEditDialog> CreateEditor() override;

    // ---- Interfaces ---------------------------------------------------------------------------
    Guid GetID() override { return TInfoElement::GetID(); }
    QString GetCaption() override { return fields_[CompanyName]; }
    QString GetHint() override { return QStringLiteral("关于本公司"); }
    QString GetTypeCaption() override { return QStringLiteral("本公司信息"); }
    QString GetHref() override { return MyCompanyOptionID.toString(); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/MyCompanyELEMENT.BMP"); }
    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override { return BuildPage(); }
    Guid GetKindID() override { return GUID_NULL; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }
    Ref<ISynchronizationAble> GetSynchronization() override { return Ref<ISynchronizationAble>(this); }

    QString GetCompanyName() override { return fields_[CompanyName]; }
    QString GetEmployees() override { return fields_[Employees]; }
    QString GetPhone() override { return fields_[Phone]; }
    QString GetFax() override { return fields_[Fax]; }
    QString GetAddress() override { return fields_[Address]; }
    QString GetTaxCode() override { return fields_[TaxCode]; }
    QString GetBankOfDeposit() override { return fields_[Bankofdeposit]; }
    QString GetBankAccount() override { return fields_[Acount]; }
    QString GetBankLine() override;
    Currency GetInitialMoney() override { return initialMoney_; }
    void SetInitialMoney(const Currency &money) override { initialMoney_ = money; }

    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return IsLoaded() ? 1 : 0; }
    void SetState(int state) override { setLoaded(state == 1); }
    bool IsOutdated() override { return false; }

    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    QString className() const override { return QStringLiteral("TMyCompanyElement"); }

    QString CommentText; // shown in the form, not stored

private:
    QString fields_[FieldCount];
    Currency initialMoney_;
    // The stored text as last read or saved; none when the book has no row for it.
    std::optional<QString> stored_;
    Ref<ISqlAccountBookElement> book_;
};

// The own company of a book, loaded: what the book creates at login.
Ref<IInterface> NewMyCompanyElement(ISqlAccountBookElement *book);

} // namespace zq
