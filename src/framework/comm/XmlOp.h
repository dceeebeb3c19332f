#pragma once
// Operation objects that store a record of named values (the controller's IXmlAttrObject) as
// XML: as attributes of one element, or as one child element per value.
#include "RowIntf.h"

namespace zq {

// The text of a value as it goes into XML.
QString XmlValueText(const QVariant &value);

class TXmlOpBase : public TContainedObject, public IXmlNodeAble, public IXmlTextAble
{
public:
    explicit TXmlOpBase(IInterface *controller) : TContainedObject(controller) {}
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

protected:
    // Asked anew on every use; null when the controller does not offer it.
    Ref<IXmlAttrObject> record();
};

// Attribute form: <Tag Name="value" .../>; text form "<row Name='value' .../>".
class TAttrXmlOp : public TXmlOpBase
{
public:
    using TXmlOpBase::TXmlOpBase;
    HResult LoadFromXmlNode(const QDomElement &node) override;
    HResult SaveToXmlNode(QDomElement &node) override;
    // Pairs "%0:s=%1:s" with the value quoted in single quotes (inner quotes doubled).
    QString SaveToXmlText() override;
    // Reads the pairs that SaveToXmlText writes.
    HResult LoadFromXmlText(const QString &text) override;
    QString className() const override { return QStringLiteral("TAttrXmlOp"); }
};

// Tag form: one child element per value; text form one "<Name>value</Name>" line per value.
class TTagXmlOp : public TXmlOpBase
{
public:
    using TXmlOpBase::TXmlOpBase;
    HResult LoadFromXmlNode(const QDomElement &node) override;
    HResult SaveToXmlNode(QDomElement &node) override;
    // Values are escaped for XML (&, <, >) so that any text reads back.
    QString SaveToXmlText() override;
    // For each value the text between the first "<Name>" and the next "</Name>"
    // (case-sensitive, entities undone); Null when either tag is missing.
    HResult LoadFromXmlText(const QString &text) override;
    QString className() const override { return QStringLiteral("TTagXmlOp"); }
};

} // namespace zq
