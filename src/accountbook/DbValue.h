#pragma once
// Named values kept in the book's DbValue table (settings that travel with the book, such as
// each user's print settings per document kind).
#include "framework/comm/AccountBookIntf.h"

namespace zq {

class TDBValue : public TInterfacedObject, public IDbValue
{
    ZQ_INTERFACES(TInterfacedObject, IDbValue)
public:
    explicit TDBValue(const Ref<ISqlDataConn> &conn) : conn_(conn) {}

    // True when a row with that name was read (the first the database returns). Database
    // errors reach the caller as SqlError.
    bool LoadByName(const QString &name);
    // Inserts a row with a new IID and the name only; true when a row was inserted.
    bool CreateRow(const QString &name);

    QString GetName() override { return name_; }
    // By ValueType: 0 GUID text, 1 Boolean, 2 money, 3 date, 4 text, 5 XML text; Null otherwise.
    QVariant GetValue() override;
    void SetIIDValue(const Guid &value) override;
    Guid GetIIDValue() override { return iidValue_; }
    QString GetStrValue() override { return strValue_; }
    HResult SetStrValue(const QString &value) override;
    QString GetXmlValue() override { return xmlValue_; }
    HResult SetXmlValue(const QString &value) override;

    QString className() const override { return QStringLiteral("TDBValue"); }

private:
    // Runs the update; true when it changed a row.
    bool update(const char *column, const QVariant &value);
    // The update of a text column over the text read from it (see IDbValue).
    HResult updateText(const char *column, QString &held, const QString &value);

    Guid iid_;
    TDateTime establishTime_;
    TDateTime modifiedTime_;
    QString name_;
    int valueType_ = 0;
    Guid iidValue_;
    bool boolValue_ = false;
    Currency currValue_;
    TDateTime dateValue_;
    QString strValue_;
    QString xmlValue_;
    Ref<ISqlDataConn> conn_;
};

// The value of that name from the book's connection: found, or (create) a new row; null when
// neither.
Ref<IDbValue> GetDbValueFrom(const Ref<ISqlDataConn> &conn, const QString &name, bool create);

} // namespace zq
