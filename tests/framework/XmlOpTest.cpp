/*
 * Checks that a record's named values survive being written as XML and read back by two operation
 * objects, one using an attribute per value, the other a tag per value. Both reach the values
 * through the record's IXmlAttrObject methods. The tests save one record, load the result into a
 * second and compare the value lists.
 */
#include <gtest/gtest.h>

#include <QDomElement>

#include "framework/comm/XmlOp.h"

using namespace zq;

namespace {

// A record of named values whose XML forms come from the two operation objects.
class Record : public TInterfacedObject, public IXmlAttrObject
{
    ZQ_INTERFACES(TInterfacedObject, IXmlAttrObject)
public:
    QString GetTagName() override { return "Update"; }
    QString GetAttrName(int i) override { return names.at(i); }
    QVariant GetAttrValue(int i) override { return values.at(i); }
    void SetAttrValue(int i, const QVariant &v) override
    {
        // A null leaves the entry as it was, while an empty string still overwrites it.
        if (v.isNull())
            return;
        values[i] = v.toString();
    }
    int GetAttrCount() override { return int(names.size()); }

    // Entry i of both lists belongs together, and the count comes from names, so values needs at
    // least as many entries.
    QStringList names{"Version", "Description"};
    QVariantList values{QString("1"), QString("a")};
    TAttrXmlOp attrOp{static_cast<IXmlAttrObject *>(this)};
    TTagXmlOp tagOp{static_cast<IXmlAttrObject *>(this)};
};

TEST(XmlOp, TagTextRoundTripAndMissingTags)
{
    auto rec = make<Record>();
    EXPECT_EQ(rec->tagOp.SaveToXmlText(), "<Version>1</Version>\r\n<Description>a</Description>");

    auto copy = make<Record>();
    copy->values = {QString("0"), QString("old")};
    copy->tagOp.LoadFromXmlText(rec->tagOp.SaveToXmlText());
    EXPECT_EQ(copy->values, rec->values);

    const struct
    {
        QString text;
        QVariantList expected;
    } cases[] = {
        {"<Version>2</Version>", {"2", "old"}},                           // missing tag: unchanged
        {"<version>2</version><Description>x</Description>", {"0", "x"}}, // case-sensitive
        {"</Version><Version>3", {"0", "old"}},                           // closing tag before opening
        {"<Description></Description>", {"0", ""}},
        {"<Description>&lt;b&gt; &amp; c</Description>", {"0", "<b> & c"}},
    };
    for (const auto &c : cases) {
        // The cases share one record, so each starts again from 0 and old; an unchanged value then
        // shows up as such.
        copy->values = {QString("0"), QString("old")};
        copy->tagOp.LoadFromXmlText(c.text);
        EXPECT_EQ(copy->values, c.expected) << c.text.toStdString();
    }

    // Unescaped, the closing tag inside this value could be taken for the real one and cut the
    // text short.
    rec->values[1] = "if a<b </Description> & done";
    copy->tagOp.LoadFromXmlText(rec->tagOp.SaveToXmlText());
    EXPECT_EQ(copy->values[1], rec->values[1]);
}

TEST(XmlOp, NodeFormsRoundTrip)
{
    auto rec = make<Record>();
    rec->values = {QString("10.39"), QString("it's \"new\"")};
    for (IXmlNodeAble *op :
         {static_cast<IXmlNodeAble *>(&rec->attrOp), static_cast<IXmlNodeAble *>(&rec->tagOp)}) {
        QDomElement node;
        ASSERT_EQ(op->SaveToXmlNode(node), S_OK);
        EXPECT_EQ(node.tagName(), "Update");
        auto copy = make<Record>();
        copy->values = {QString(), QString()};
        // The copy must read with the same kind of operation that wrote the node.
        IXmlNodeAble *target = op == &rec->attrOp ? static_cast<IXmlNodeAble *>(&copy->attrOp)
                                                  : static_cast<IXmlNodeAble *>(&copy->tagOp);
        EXPECT_EQ(target->LoadFromXmlNode(node), S_OK);
        EXPECT_EQ(copy->values, rec->values);
    }

    QDomElement node;
    rec->attrOp.SaveToXmlNode(node);
    // Version still loads as 10.39, while Description keeps the new record's initial a.
    node.removeAttribute("Description");
    auto copy = make<Record>();
    copy->attrOp.LoadFromXmlNode(node);
    EXPECT_EQ(copy->values, QVariantList({"10.39", "a"})); // absent attribute leaves the value
}

TEST(XmlOp, AttributeTextForm)
{
    auto rec = make<Record>();
    rec->values = {QString("1"), QString("it's")};
    const QString text = rec->attrOp.SaveToXmlText();
    // The text form names its element row, not Update, and doubles a single quote inside a value:
    // it's becomes it''s.
    EXPECT_EQ(text, "<row Version='1' Description='it''s'/>");
    auto copy = make<Record>();
    copy->attrOp.LoadFromXmlText(text);
    EXPECT_EQ(copy->values, rec->values);

    // The operation objects answer only their own interfaces, on the record's count.
    Ref<IXmlTextAble> t = query<IXmlTextAble>(static_cast<IXmlNodeAble *>(&rec->tagOp));
    ASSERT_TRUE(t);
    EXPECT_FALSE(query<IXmlAttrObject>(t));
}

} // namespace
