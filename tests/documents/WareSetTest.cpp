// Line sets: summary, totals, checks, paste and drop, assembly explosion and the stored text.
#include "support/LinesFixture.h"

#include <QDomDocument>
#include <QImage>
#include <QPainter>

#include "framework/comm/Clipboard.h"
#include "framework/comm/TextUtils.h"
#include "support/TestValues.h"

namespace zq::test {
namespace {

// Builds a line set for a test, in row or cell form, and fills it line by line with made-up parts.
// The tests then read the set's summary, totals, checks or stored text, or pass its items on to a
// second set by paste, drop or assembly explosion. A line without a part runs through most of
// these cases, because it stays in the set but is left out of summaries, sums and saved text.
struct SetWithParts
{
    // Both forms are held through the common base TWareSet, so tests are written once. The kind
    // picks the row class, and with it the attributes a line stores; GUID_NULL is accepted as
    // well.
    explicit SetWithParts(const Guid &kind = IID_IOutStoreRoomElement, bool cellSet = false)
        : set(cellSet ? Ref<TWareSet>(make<TWareCellset>(WareRowClassOfKind(kind)).get())
                      : Ref<TWareSet>(make<TWareRowset>(WareRowClassOfKind(kind)).get()))
    {}
    // Appends a line of a new part named name (none when empty).
    TWareRow *add(const QString &name, const char *number = "1", const char *price = "0")
    {
        // NewLine only makes the line; it joins the set with the Add below.
        Ref<TWareRow> line = set->NewLine();
        if (!name.isEmpty()) {
            auto p = make<FakeWare>();
            p->name = name;
            // The fixture holds its own reference, so the parts live at least as long as the
            // fixture does.
            parts.push_back(p);
            line->SetWare(p.get());
        }
        // Set after SetWare, so the caller's number and price stand whatever the part brought to
        // the line.
        line->Number = money(number);
        line->PerPrice = money(price);
        set->GetItems()->Add(identity(static_cast<IWareRow *>(line.get())));
        // A plain pointer, which the set's list keeps valid; it must not be used once the line has
        // left the list or the fixture is gone.
        return line.get();
    }
    Ref<TWareSet> set;
    std::vector<Ref<FakeWare>> parts;
};

TEST(WareSetTest, SummaryOfTheFirstFourLines)
{
    // The dots come with the fourth named line, even when no fifth follows: A to D already gives
    // "A,B,C,D...". Lines without a part do not use up one of the four places, so a blank in front
    // of A to D changes nothing.
    struct Case
    {
        QStringList names;
        QString summary;
    } cases[] = {{{"A", "B", "C"}, "A,B,C"},
                 {{"A", "B", "C", "D"}, "A,B,C,D..."},
                 {{"A", "B", "C", "D", "E"}, "A,B,C,D..."},
                 // Lines without a part are not stored and not summed up: the form's line
                 // being typed is one.
                 {{"A", "", "C"}, "A,C"},
                 {{"A", "B", "C", ""}, "A,B,C"},
                 {{"A", ""}, "A"},
                 {{"", "A", "B", "C", "D"}, "A,B,C,D..."}};
    for (const Case &c : cases) {
        SetWithParts s;
        for (const QString &n : c.names)
            s.add(n);
        EXPECT_EQ(s.set->GetHint(), c.summary);
    }
}

TEST(WareSetTest, EditableLinesDrawTheirCellsForTheGrid)
{
    SetWithParts s;
    s.add(QStringLiteral("齿轮泵"), "3", "12.5");
    Ref<ICellPainter> painter = query<ICellPainter>(s.set.get());
    ASSERT_TRUE(painter);
    QImage image(120, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // QImage shares its pixels until one copy is written to, so painting on image leaves this one
    // white for the comparison.
    QImage blank = image;
    QPainter p(&image);
    // The part's column: its text is drawn.
    EXPECT_EQ(painter->DrawCell(p, 0, image.rect(), 0), S_OK);
    // Painting has to be finished before the image is compared.
    p.end();
    EXPECT_NE(image, blank);
    // The displayed set is not edited in the grid and draws nothing.
    SetWithParts shown(IID_IOutStoreRoomElement, true);
    EXPECT_FALSE(query<ICellPainter>(shown.set.get()));
}

TEST(WareSetTest, TotalsAndValidation)
{
    SetWithParts s;
    s.add("A", "0.1", "2");
    s.add("B", "0.2", "3");
    s.add("", "7", "100"); // no part: neither summed nor checked
    // 0.1 * 2 + 0.2 * 3 = 0.8; the line without a part would have added 700.
    EXPECT_EQ(s.set->GetTotalAmount(), money("0.8"));
    // The total is kept in single precision: 0.1 is rounded to float first, 0.2 is added to it as
    // a double, and the result is rounded to float again. Summing in double or in Currency could
    // change the last digits.
    EXPECT_EQ(s.set->GetTotalNumber(), float(double(0.2) + double(0.1f)));
    // The float nearest to 0.3 differs from the double 0.3 once widened, so callers cannot compare
    // this total with a decimal literal.
    EXPECT_NE(double(s.set->GetTotalNumber()), 0.3);
    int column = -1, row = -1;
    EXPECT_TRUE(s.set->ValidateRows(column, row));
    s.add("C", "0");
    EXPECT_FALSE(s.set->ValidateRows(column, row));
    // Quantity 0 is what fails here. The row is the index in the whole set, counting the line
    // without a part: A is 0, B is 1, the blank is 2 and C is 3.
    EXPECT_EQ(column, 4);
    EXPECT_EQ(row, 3);
    s.set->NegateAll();
    EXPECT_EQ(s.set->GetTotalAmount(), money("-0.8"));

    SetWithParts bare;
    bare.add("");
    // Cleared so that the 4 and 3 left by the earlier check cannot pass for a new answer.
    column = row = -1;
    // A line without a part is passed over beside good lines, but a set holding nothing else is
    // refused, and the position points at its first cell.
    EXPECT_FALSE(bare.set->ValidateRows(column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    SetWithParts none;
    EXPECT_EQ(none.set->GetTotalAmount(), Currency());
    // A set with no lines is refused too.
    EXPECT_FALSE(none.set->ValidateRows(column, row));
}

Ref<IInterfaceList> listOf(std::initializer_list<Ref<IInterface>> items)
{
    Ref<IInterfaceList> l = newInterfaceList();
    for (const auto &i : items)
        l->Add(i);
    return l;
}

TEST(WareSetTest, PasteAndDropOverwriteFromThePositionOn)
{
    SetWithParts source;
    source.add("X", "3", "1");
    source.add("Y", "4", "2");
    source.add("Z", "5", "3");
    Ref<IInterfaceList> three = source.set->GetItems();

    SetWithParts target;
    target.add("A");
    target.add("B");
    // Position 1 is B: X replaces it, Y and Z go on past the end, giving 4 lines rather than 5.
    target.set->PasteRows(1, three.get());
    ASSERT_EQ(target.set->Count(), 4);
    EXPECT_EQ(target.set->GetHint(), QStringLiteral("A,X,Y,Z..."));
    EXPECT_EQ(target.set->Line(1)->Number, Currency(3));
    EXPECT_NE(target.set->Line(2)->GetID(), source.set->Line(1)->GetID()); // copies, not the lines

    SetWithParts empty;
    // A position beyond the end leaves no gap; the three lines are simply appended.
    empty.set->PasteRows(5, three.get());
    EXPECT_EQ(empty.set->Count(), 3);

    // Parts pasted: the line at the position takes the part, past the end new lines.
    auto part = make<FakeWare>();
    part->name = QStringLiteral("P");
    // The set holds X, Y, Z. The first P takes over Z's line at 2 and the second becomes a new
    // line; the same part given twice is not merged.
    empty.set->PasteRows(2, listOf({identity(static_cast<IWareElement *>(part.get())),
                                    identity(static_cast<IWareElement *>(part.get()))})
                                .get());
    EXPECT_EQ(empty.set->GetHint(), QStringLiteral("X,Y,P,P..."));

    SetWithParts five;
    for (const char *n : {"A", "B", "C", "D", "E"})
        five.add(QString::fromLatin1(n));
    Ref<IInterfaceList> two = listOf({three->Get(0), three->Get(1)});
    TElementListMimeData data(Ref<IInterface>(two.get()));
    // The answer is a Qt drop action: copy for a list of lines, 0 for something the set does not
    // take.
    EXPECT_EQ(five.set->DragOver(&data), int(Qt::CopyAction));
    // Drop with 1 replaces A and B, the first two lines, whereas PasteRows with 1 would leave A
    // alone. The two positions are not interchangeable.
    five.set->Drop(&data, 1);
    EXPECT_EQ(five.set->Count(), 5);
    EXPECT_EQ(five.set->GetHint(), QStringLiteral("X,Y,C,D..."));
    TElementListMimeData others(
        Ref<IInterface>(listOf({identity(static_cast<IWareElement *>(part.get()))}).get()));
    // A list of parts can be pasted, as above, but is refused when dragged.
    EXPECT_EQ(five.set->DragOver(&others), 0);
}

TEST(WareSetTest, AssemblyExplosion)
{
    auto raw1 = make<FakeWare>(), raw2 = make<FakeWare>();
    SetWithParts model(GUID_NULL);
    model.add("");
    // Setting the identity alone, with no part object, is enough for the line to count as having a
    // part when the text is written.
    model.set->Line(0)->WareIID = raw1->id;
    model.set->Line(0)->Number = Currency(2);
    model.add("");
    model.set->Line(1)->WareIID = raw2->id;
    model.set->Line(1)->Number = money("0.5");

    auto kit = make<FakeWare>();
    // An assembly's make-up travels as the stored text of a line set, so the explosion has to
    // parse it.
    kit->model = model.set->SaveToXmlText();
    SetWithParts doc(AssemblyToRowKind);
    TWareRow *l = doc.add("");
    l->SetWare(kit.get());
    l->Number = Currency(3);
    doc.add("plain", "4"); // no assembly: adds nothing

    Ref<IWareSet> rawParts;
    // The reference is empty on the first call, so ExpandAssembly creates the set and hands it
    // back.
    doc.set->ExpandAssembly(rawParts);
    ASSERT_TRUE(rawParts);
    Ref<IInterfaceList> items = rawParts->GetItems();
    ASSERT_EQ(items->GetCount(), 2);
    // Each quantity is the kit line's number times the model's: 3 * 2 = 6, and 3 * 0.5 = 1.5 for
    // the next.
    EXPECT_EQ(query<IWareRow>(items->Get(0))->GetNumber(), Currency(6));
    EXPECT_EQ(query<IWareRow>(items->Get(1))->GetNumber(), money("1.5"));

    // A second line of the same kit adds a second group; quantity 0 adds nothing; the given
    // set is emptied first.
    TWareRow *again = doc.add("");
    again->SetWare(kit.get());
    again->Number = Currency(1);
    // The same set is passed in again. Two kit lines with two raw parts each give 4; without the
    // emptying, the earlier 2 would make it 6.
    doc.set->ExpandAssembly(rawParts);
    EXPECT_EQ(rawParts->GetItems()->GetCount(), 4);
    l->Number = Currency();
    again->Number = Currency();
    doc.set->ExpandAssembly(rawParts);
    EXPECT_EQ(rawParts->GetItems()->GetCount(), 0);

    // A displayed set receives no lines.
    l->Number = Currency(1);
    SetWithParts shown(GUID_NULL, true);
    Ref<IWareSet> cells(static_cast<IWareSet *>(shown.set.get()));
    doc.set->ExpandAssembly(cells);
    EXPECT_EQ(cells->GetItems()->GetCount(), 0);
}

TEST(WareSetTest, NewEmptySetKeepsClassBookAndPriceEvent)
{
    SetWithParts s(IID_IInStoreRoomElement);
    int events = 0;
    s.set->SetPriceEvent([&](IWareElement *, Currency &) { ++events; });
    Ref<IWareSet> other = s.set->NewEmptySet();
    auto *set = dynamic_cast<TWareSet *>(other.get());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->className(), QStringLiteral("TWareRowset"));
    EXPECT_EQ(set->RowClassName(), QStringLiteral("TInAdvWareRow"));
    auto p = make<FakeWare>();
    // The event was set only on the original set, so the count of 1 shows that the new set carried
    // it over.
    set->NewRowForWare(p.get());
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(query<IRowSet>(other));
}

// ---- Stored text ----------------------------------------------------------------------------------

TEST(WareSetXmlTest, WritesTheFixedAttributeOrder)
{
    SetWithParts s(IID_IOutStoreRoomElement);
    // The price is given as 35.50 and written as 35.5: trailing zeros are not stored.
    TWareRow *l = s.add("A", "2", "35.50");
    l->UnitName = QStringLiteral("件");
    l->ApplyCar = QStringLiteral("EQ140");
    s.add(""); // the grid's empty last row is not written
    const QString expected =
        QStringLiteral(
            "<Wareset><WareRow IID=\"%1\" WareIID=\"%2\" Number=\"2\" PerPrice=\"35.5\" UnitName=\"件\" "
            "ApplyCar=\"EQ140\" Comments=\"\"/></Wareset>")
            .arg(l->GetID().toString(), l->WareIID.toString());
    EXPECT_EQ(s.set->SaveToXmlText(), expected);

    // Rows of this kind have no ApplyCar attribute at all, unlike an empty Comments, which is
    // still written.
    SetWithParts comm(IID_IMoveWareElement);
    comm.add("B", "12.5", "0.1234");
    EXPECT_FALSE(comm.set->SaveToXmlText().contains(QStringLiteral("ApplyCar")));
    EXPECT_TRUE(comm.set->SaveToXmlText().contains(QStringLiteral("Number=\"12.5\" PerPrice=\"0.1234\"")));
    EXPECT_EQ(SetWithParts().set->SaveToXmlText(), QStringLiteral("<Wareset/>"));

    // The DOM form holds the same lines.
    QDomElement node;
    // The element is null here, so SaveToXmlNode has to create it.
    s.set->SaveToXmlNode(node);
    EXPECT_EQ(node.tagName(), QStringLiteral("Wareset"));
    EXPECT_EQ(node.elementsByTagName(QStringLiteral("WareRow")).count(), 1);
}

TEST(WareSetXmlTest, ReadsBackWhatItWrote)
{
    SetWithParts s(IID_IInStoreRoomElement);
    TWareRow *l = s.add("A", "2", "12.50");
    // XML readers turn raw line breaks and tabs inside an attribute into spaces, so this text
    // survives only if the writer puts them out as character references, along with the escaped
    // markup and quotes.
    l->Comments = QStringLiteral("a < b & \"c\"\r\n第二行\t'");
    l->ApplyCar = QStringLiteral("解放");
    l->UnitName = QStringLiteral("套");
    const QString text = s.set->SaveToXmlText();

    Ref<TWareSet> back = LoadWareSetText(nullptr, text, IID_IInStoreRoomElement, false);
    ASSERT_EQ(back->Count(), 1);
    TWareRow *r = back->Line(0);
    EXPECT_EQ(r->GetID(), l->GetID());
    EXPECT_EQ(r->WareIID, l->WareIID);
    EXPECT_EQ(r->Number, Currency(2));
    EXPECT_EQ(r->PerPrice, money("12.5"));
    EXPECT_EQ(r->Comments, l->Comments);
    EXPECT_EQ(r->ApplyCar, QStringLiteral("解放"));
    EXPECT_EQ(r->UnitName, QStringLiteral("套"));
    // The hash is that of the text as loaded, not of what the set would write.
    EXPECT_EQ(back->GetTextHash(), HashString(text));
    EXPECT_EQ(back->SaveToXmlText(), text);

    // Transfer lines read from receipt text lose the car model on the next write.
    Ref<TWareSet> move = LoadWareSetText(nullptr, text, IID_IMoveWareElement, true);
    EXPECT_EQ(move->Line(0)->ApplyCar, QString());
    EXPECT_FALSE(move->SaveToXmlText().contains(QStringLiteral("ApplyCar")));

    // Another root name reads all the same; a row without WareIID has no part and is dropped
    // on writing; unreadable numbers and identities keep the defaults.
    Ref<TWareSet> other = LoadWareSetText(
        nullptr,
        QStringLiteral("<Lines><WareRow Number=\"3\"/><WareRow IID=\"nonsense\" WareIID=\"%1\" Number=\"x\"/>"
                       "<Other/></Lines>")
            .arg(l->WareIID.toString()),
        GUID_NULL, false);
    // The Other element is skipped and only WareRow children become lines.
    ASSERT_EQ(other->Count(), 2);
    EXPECT_TRUE(other->Line(0)->WareIID.isNull());
    EXPECT_EQ(other->Line(0)->Number, Currency(3));
    // An identity that does not parse is replaced, so a loaded line still has one.
    EXPECT_FALSE(other->Line(1)->GetID().isNull());
    EXPECT_EQ(other->Line(1)->Number, Currency());
    EXPECT_EQ(other->SaveToXmlText().count(QStringLiteral("<WareRow")), 1);
}

TEST(WareSetXmlTest, MalformedTextGivesAnEmptySetAndSaysWhy)
{
    for (const QString &text : {QString(), QStringLiteral("<Wareset><WareRow"), QStringLiteral("not xml"),
                                QStringLiteral("<Wareset></Other>")}) {
        Ref<TWareSet> set = LoadWareSetText(nullptr, text, IID_IOutStoreRoomElement, false);
        EXPECT_EQ(set->Count(), 0) << text.toStdString();
        EXPECT_FALSE(set->ParseError.isEmpty()) << text.toStdString();
        // The hash is kept even for text that was refused.
        EXPECT_EQ(set->GetTextHash(), HashString(text));
    }
}

TEST(WareSetXmlTest, LegacyFormIsConverted)
{
    const Guid ware = Guid::create();
    // The old form holds each value in a child element with a "__" prefix instead of an attribute.
    // Both places marked %1 receive the same part identity.
    const QString legacy =
        QStringLiteral(
            "<Wareset><WareRow><__IID>{8E8D5A4B-0A0C-4C55-9E0B-3A3F1D9F0C11}</__IID><__WareIID>%1"
            "</__WareIID><__Number>2.5</__Number><__PerPrice>10</__PerPrice><__UnitName>件</__UnitName>"
            "<__ApplyCar>EQ</__ApplyCar><__Comments>A &amp; B</__Comments></WareRow>"
            "<WareRow><__Number>1</__Number></WareRow>"
            "<WareRow><__WareIID>%1</__WareIID><__Number>0.5</__Number></WareRow></Wareset>")
            .arg(ware.toString());
    Currency total;
    QString xml;
    EXPECT_EQ(UpgradeWareSetText(nullptr, legacy, IID_IInStoreRoomElement, total, xml), 1);
    // The total is of quantities, not money: 2.5 + 0.5 = 3. The partless line would have made it
    // 4.
    EXPECT_EQ(total, Currency(3)); // the line without part is gone
    Ref<TWareSet> set = LoadWareSetText(nullptr, xml, IID_IInStoreRoomElement, false);
    ASSERT_EQ(set->Count(), 2);
    EXPECT_EQ(set->Line(0)->GetID().toString(), QStringLiteral("{8E8D5A4B-0A0C-4C55-9E0B-3A3F1D9F0C11}"));
    EXPECT_EQ(set->Line(0)->Number, money("2.5"));
    EXPECT_EQ(set->Line(0)->ApplyCar, QStringLiteral("EQ"));
    EXPECT_EQ(set->Line(0)->Comments, QStringLiteral("A &amp; B")); // taken as it stood

    // Text that does not parse also returns 1, and both outputs are overwritten, so the 3 from the
    // first call does not linger.
    EXPECT_EQ(UpgradeWareSetText(nullptr, QStringLiteral("<broken"), GUID_NULL, total, xml), 1);
    EXPECT_EQ(xml, QStringLiteral("<Wareset/>"));
    EXPECT_EQ(total, Currency());
}

} // namespace
} // namespace zq::test
