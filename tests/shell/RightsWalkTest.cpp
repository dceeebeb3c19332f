// What a clerk may not see stays unseen on every road of the main window: the owner and three
// clerks (without the purchase-price right, with only the reference purchase price, without the
// reference sale price) walk every node of the folder tree, the pages' links and the rows' pages,
// show every column of every list, sort by each of them, copy the rows and print the list, and open
// a new form of each document kind with the part typed in. The book holds figures no other value
// reads like: the part's cost 277.38 (received 3 at 314.1593 and 2 at 222.2222), its kit's 327.38,
// its reference purchase price 123.4567 and its reference sale price 868.6868. And a user who may
// only look runs every command of the master-data folders and their rows, and changes nothing.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "accountbook/zqAuthority.h"
#include "forms/documents/LinesForm.h"
#include "forms/documents/TradeForm.h"
#include "forms/documents/QuotationForm.h"
#include "forms/masterdata/FmRecord.h"
#include "framework/comm/CellsetIntf.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"
#include "support/PdfOutput.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

// A user of the walk: his rights over the full set, and the texts he must never meet.
struct TWalker
{
    const char *Name;
    QList<std::pair<Guid, uint32_t>> Masks; // over all rights granted
    QStringList Withheld;
    // What a new form suggests for the part, receipt and issue or quotation ("0.00": nothing, as
    // for a part without that price).
    const char *ReceiptPrice, *IssuePrice;
};

const QStringList kCosts = {"277.38", "327.38", "277.3845"};
const QStringList kReferenceIn = {"123.4567", "123.46"};
const QStringList kReferenceSale = {"868.6868", "868.69", "868.68"};

const TWalker kWalkers[] = {
    {"Administrator", {}, {}, "222.22", "868.69"},
    {"clerk1", {{GUID_InPriceAuthority, 0}}, kCosts + kReferenceIn, "0.00", "868.69"},
    {"clerk2", {{GUID_InPriceAuthority, 2}}, kCosts, "0.00", "868.69"},
    {"clerk3", {{GUID_OutPriceAuthority, 4}}, kReferenceSale, "222.22", "0.00"},
};

class RightsWalkTest : public zq::test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        TFmVoucher::SetRunner({});
        SetMasterDialogRunner({});
        MainWindowFixture::TearDown();
    }

    QString path(const Guid &manager, const Guid &id)
    {
        return QStringLiteral("%1.items[%2]").arg(manager.toString(), id.toString());
    }
    static QString line(const Guid &ware, const char *number, const char *price)
    {
        return QStringLiteral(
                   "<WareRow IID=\"%1\" WareIID=\"%2\" Number=\"%3\" PerPrice=\"%4\" UnitName=\"个\" "
                   "Comments=\"\"/>")
            .arg(Guid::create().toString(), ware.toString(), QLatin1String(number), QLatin1String(price));
    }
    // A document's lines of one part.
    static QString wareset(const Guid &ware, const char *number, const char *price)
    {
        return QStringLiteral("<Wareset>") + line(ware, number, price) + QStringLiteral("</Wareset>");
    }
    void stockRow(bool in, const QString &from, const Guid &ware, const char *number, const char *price,
                  const Guid &room, const Guid &partner, int minute)
    {
        exec(QStringLiteral("insert into %1 (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,%2,VrDate,"
                            "EstablishTime) values ('%3','%4','%5',%6,%7,'%8','%9','2024-03-01 00:00:00.000',"
                            "'2024-03-01 10:%10:00.000')")
                 .arg(in ? "RWareIn" : "RWareOut", in ? "ProviderIID" : "CustomerIID",
                      Guid::create().toString(), from, ware.toString(), QLatin1String(number),
                      QLatin1String(price), room.toString(), partner.toString(),
                      QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'))));
    }

    // The part S-001 and its kit K-001, a provider, a customer, a second room; a receipt of the
    // part in two lines, a transfer of one to the second room, an assembly of the kit from one and
    // a sale of one at 500.
    void fillBook()
    {
        part = Guid::create();
        kit = Guid::create();
        provider = Guid::create();
        customer = Guid::create();
        room2 = Guid::create();
        room1 = GUID_DefaultStoreRoom;
        exec(QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values ('%1','%2',"
                            "'长沙配件','P-01')")
                 .arg(provider.toString(), GUID_ModuleProvider.toString()));
        exec(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values ('%1','%2',"
                            "'湘江机械','C-01')")
                 .arg(customer.toString(), GUID_ModuleCustomer.toString()));
        exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                            "values ('%1','%2','S-001','液压泵','个',123.4567,868.6868)")
                 .arg(part.toString(), GUID_ModuleWare.toString()));
        exec(
            QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice,"
                           "IsAssembly,AssemblyCostPrice,AssemblyFromXml) values ('%1','%2','K-001','泵总成',"
                           "'套',0,0,1,327.38,'%3')")
                .arg(kit.toString(), GUID_ModuleWare.toString(), wareset(part, "1", "277.38")));
        exec(QStringLiteral("insert into EStoreRoom (IID,StoreRoomName) values ('%1','二号库')")
                 .arg(room2.toString()));

        const Guid receipt = Guid::create(), transfer = Guid::create(), assembly = Guid::create(),
                   issue = Guid::create();
        exec(QStringLiteral(
                 "insert into VInStoreRoom (IID,Status,SN,VrDate,Provider_IID,StoreRoomIID,WareSetXML,"
                 "WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber) values ('%1',0,"
                 "'R-1','2024-03-01 00:00:00.000','%2','%3','%4','液压泵',1386.9223,1386.9223,5)")
                 .arg(receipt.toString(), provider.toString(), room1.toString(),
                      QStringLiteral("<Wareset>") + line(part, "3", "314.1593") +
                          line(part, "2", "222.2222") + QStringLiteral("</Wareset>")));
        stockRow(true, path(GUID_InStoreRoomManager, receipt), part, "3", "314.1593", room1, provider, 0);
        stockRow(true, path(GUID_InStoreRoomManager, receipt), part, "2", "222.2222", room1, provider, 0);

        exec(
            QStringLiteral("insert into VMoveWare (IID,Status,SN,VrDate,WareSetXML,WareSetSummary,WareAmount,"
                           "WareNumber,FromStoreRoomIID,ToStoreRoomIID) values ('%1',0,'M-1',"
                           "'2024-03-01 00:00:00.000','%2','液压泵',277.38,1,'%3','%4')")
                .arg(transfer.toString(), wareset(part, "1", "277.38"), room1.toString(), room2.toString()));
        stockRow(true, path(GUID_MoveWareManager, transfer), part, "1", "277.38", room2, GUID_NULL, 1);
        stockRow(false, path(GUID_MoveWareManager, transfer), part, "1", "277.38", room1, GUID_NULL, 1);

        exec(QStringLiteral(
                 "insert into VAssembly (IID,Status,SN,VrDate,FromWareSetXML,FromWareSetSummary,"
                 "ToWareSetXML,ToWareSetSummary,DstStoreRoomIID,SrcStoreRoomIID,AssemblyCharge) values "
                 "('%1',0,'A-1','2024-03-01 00:00:00.000','%2','液压泵','%3','泵总成','%4','%4',50)")
                 .arg(assembly.toString(), wareset(part, "1", "277.38"), wareset(kit, "1", "327.38"),
                      room1.toString()));
        stockRow(false, path(GUID_AssemblyManager, assembly), part, "1", "277.38", room1, GUID_NULL, 2);
        stockRow(true, path(GUID_AssemblyManager, assembly), kit, "1", "327.38", room1, GUID_NULL, 2);

        exec(QStringLiteral(
                 "insert into VOutStoreRoom (IID,Status,SN,VrDate,Customer_IID,StoreRoomIID,WareSetXML,"
                 "WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber) values ('%1',0,'S-1',"
                 "'2024-03-01 00:00:00.000','%2','%3','%4','液压泵',500,500,1)")
                 .arg(issue.toString(), customer.toString(), room1.toString(), wareset(part, "1", "500")));
        stockRow(false, path(GUID_OutStoreRoomManager, issue), part, "1", "500", room1, customer, 3);
    }

    // A clerk with every right of the catalogue but those named.
    void addUser(const TWalker &w)
    {
        QString xml = QStringLiteral("<__AuthorityElements>");
        for (const Ref<IAuthorityElement> &item : CreateRightsCatalogue(true)) {
            const Guid id = query<IUniqueObject>(item)->GetID();
            uint32_t mask = (1u << item->GetActionCaptions().size()) - 1;
            for (const auto &[right, m] : w.Masks)
                if (right == id)
                    mask = m;
            xml += QStringLiteral("<%1>%2</%1>").arg(id.toString()).arg(mask);
        }
        xml += QStringLiteral("</__AuthorityElements>");
        exec(QStringLiteral("insert into Audit (IID, UserName, NikeName, PassWrd, MD5PassWrd, AuthorityXML, "
                            "Comments, Status) values ('%1', '%2', '营业员', '', "
                            "'d41d8cd98f00b204e9800998ecf8427e', '%3', '', 0)")
                 .arg(Guid::create().toString(), QLatin1String(w.Name), xml));
    }

    // The book filled, the clerks of the walk added, the window shown.
    void openBookWithClerks()
    {
        ASSERT_TRUE(openNewBook());
        ASSERT_NO_FATAL_FAILURE(fillBook());
        for (const TWalker &w : kWalkers)
            if (QLatin1String(w.Name) != QLatin1String("Administrator"))
                addUser(w);
        window->show();
    }

    bool loginAs(const char *name)
    {
        window->Logout();
        userName = QLatin1String(name);
        window->OpenJetFileAndLogin(dir.filePath(QStringLiteral("a.wdb")));
        QApplication::processEvents();
        return window->GetAccountBook() && window->GetAccountBook()->GetLoginUser() &&
               window->GetAccountBook()->GetLoginUser()->GetUserName() == QLatin1String(name);
    }

    // Records where a withheld text was met.
    void check(const QString &where, const QString &text)
    {
        for (const QString &w : std::as_const(withheld))
            if (text.contains(w))
                found << QStringLiteral("%1: %2").arg(where, w);
    }

    QString pageText()
    {
        auto *page = window->findChild<QTextBrowser *>();
        return page && page->isVisible() ? page->toHtml() : QString();
    }
    // The anchors of the shown page, as the mouse follows them.
    QStringList pageLinks()
    {
        QStringList links;
        auto *page = window->findChild<QTextBrowser *>();
        if (!page || !page->isVisible())
            return links;
        for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QString href = it.fragment().charFormat().anchorHref();
                if (!href.isEmpty() && !links.contains(href))
                    links << href;
            }
        return links;
    }

    // Every column shown, every cell read, every header clicked (with the status bar read), the rows
    // copied and the list printed.
    void inspectList(const QString &where)
    {
        TCellView *view = listView();
        if (!view || !view->isVisible())
            return;
        Ref<ICellSet> cells = query<ICellSet>(current());
        if (cells)
            if (Ref<IColumnsAble> layout = cells->GetColumnsAble()) {
                layout->EnsureColumns();
                const TCellColumns columns = layout->GetColumns();
                for (int i = 0; i < columns.size(); ++i)
                    layout->SetColumnVisible(i, true);
                view->Reload();
                QApplication::processEvents();
            }
        const int rows = view->model()->rowCount(), columns = view->model()->columnCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                check(where + QStringLiteral(" cell"), view->model()->index(r, c).data().toString());
        check(where + QStringLiteral(" status"), window->StatusPanelText(2));
        for (int c = 0; c < columns; ++c) {
            view->ColumnClick(c);
            check(where + QStringLiteral(" sorted by ") +
                      view->model()->headerData(c, Qt::Horizontal).toString(),
                  window->StatusPanelText(2));
        }
        if (rows == 0)
            return;
        // The rows copied, as the menu of a selection of them copies them.
        view->selectAll();
        QApplication::clipboard()->clear();
        const QRect r = view->visualRect(view->model()->index(0, 0));
        rightClick(view->viewport(), r.center(), [](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->text().startsWith(QStringLiteral("复制")) && a->isEnabled() && !a->menu()) {
                    menu->close();
                    a->trigger();
                    return;
                }
        });
        QApplication::processEvents();
        if (const QMimeData *copied = QApplication::clipboard()->mimeData())
            check(where + QStringLiteral(" copied"), copied->text() + copied->html());
        if (query<IPrintAble>(current())) {
            const QString pdf = dir.filePath(QStringLiteral("list-%1.pdf").arg(++printed));
            check(where + QStringLiteral(" printed"), zq::test::PrintToPdf(current().get(), pdf).join('\n'));
        }
        // The pages of the first rows.
        for (int row = 0; row < std::min(rows, 3); ++row) {
            if (listPath.isEmpty() || !navigate(listPath))
                break;
            TCellView *again = listView();
            if (!again || row >= again->model()->rowCount())
                break;
            doubleClickRow(row);
            check(where + QStringLiteral(" row page"), pageText());
        }
    }

    void inspect(const QString &where, bool followLinks)
    {
        listPath.clear();
        if (Ref<IHrefElement> href = query<IHrefElement>(current()))
            listPath = href->GetHref();
        if (window->IsListPageShown()) {
            ++lists;
            inspectList(where);
            return;
        }
        ++pages;
        check(where + QStringLiteral(" page"), pageText());
        if (!followLinks)
            return;
        const QStringList links = pageLinks();
        for (const QString &link : links) {
            // The page's links name the program's scheme in either case.
            if (!link.startsWith(QStringLiteral("vantis:"), Qt::CaseInsensitive))
                continue;
            navigate(link.mid(7));
            inspect(where + QStringLiteral(" > ") + currentCaption(), false);
        }
    }

    void walk(QTreeWidgetItem *item, const QString &where)
    {
        item->setExpanded(true);
        QApplication::processEvents();
        click(item);
        const QString here = where + QLatin1Char('/') + item->text(0);
        ++nodes;
        inspect(here, true);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), here);
    }

    Guid part, kit, provider, customer, room1, room2;
    QStringList withheld, found;
    QString listPath;
    int printed = 0, nodes = 0, lists = 0, pages = 0;
};

TEST_F(RightsWalkTest, NoWithheldFigureOnAnyRoadOfTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(openBookWithClerks());
    window->resize(1920, 1080);
    // A link or a row that opens a form or a box: the form is read and closed (counted below).
    QStringList forms;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        forms << form.windowTitle();
        form.reject();
    });
    SetMasterDialogRunner([&](QDialog &dialog) {
        forms << dialog.windowTitle();
        dialog.reject();
    });
    closeWhatIsLeftOpen();

    int ownerLists = -1;
    for (const TWalker &w : kWalkers) {
        SCOPED_TRACE(w.Name);
        ASSERT_TRUE(loginAs(w.Name));
        withheld = w.Withheld;
        found.clear();
        // The owner sees the planted figures: the walk reaches them.
        if (withheld.isEmpty())
            withheld = kCosts + kReferenceSale;
        TFolderView *t = tree();
        ASSERT_TRUE(t && t->topLevelItemCount() > 0);
        nodes = lists = pages = printed = 0;
        walk(t->topLevelItem(0), QString());
        // Every list the owner reaches, the clerk reaches: only figures are withheld from him.
        if (ownerLists < 0)
            ownerLists = lists;
        EXPECT_EQ(lists, ownerLists);
        EXPECT_GT(lists, 80);
        if (QLatin1String(w.Name) == QLatin1String("Administrator")) {
            EXPECT_FALSE(found.isEmpty()) << "the walk met no planted figure";
            continue;
        }
        EXPECT_TRUE(found.isEmpty()) << found.mid(0, 40).join('\n').toStdString();
        if (QLatin1String(w.Name) == QLatin1String("clerk1")) {
            ASSERT_TRUE(navigate(GUID_MoveWareManager.toString() +
                                 QStringLiteral(".folders[{B725B107-6489-41CE-BDED-604ED0F9ADF4}]")));
            for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
                window->resize(size);
                QApplication::processEvents();
                input::grabToPng(window.get(),
                                 QStringLiteral("rights-transfers-clerk-%1.png").arg(size.width()));
            }
            window->resize(1920, 1080);
        }
    }
}

// A new form of each document kind, the part typed in: no price is suggested from a figure the
// user may not see, no cell, total or hint shows one.
TEST_F(RightsWalkTest, NewFormsSuggestOnlyPricesTheUserMaySee)
{
    ASSERT_NO_FATAL_FAILURE(openBookWithClerks());
    struct TKindCase
    {
        const char *Button;
        const char *Partner; // chosen before the part; empty: none
        bool Receipt, Kit;
    };
    const TKindCase kinds[] = {
        {"acInStoreRoom", "长沙配件", true, false},
        {"acOutStoreRoom", "", false, false},
        {"AcQuotation", "", false, false},
        {"acMoveWare", "", false, false},
        {"acAssembly", "", false, true},
    };
    for (const TWalker &w : kWalkers) {
        SCOPED_TRACE(w.Name);
        ASSERT_TRUE(loginAs(w.Name));
        withheld = w.Withheld;
        for (const TKindCase &k : kinds) {
            SCOPED_TRACE(k.Button);
            found.clear();
            QString price, total;
            bool ran = false;
            TFmVoucher::SetRunner([&](TFmVoucher &form) {
                auto &f = dynamic_cast<TFmLinesVoucher &>(form);
                if (*k.Partner) {
                    auto *trade = dynamic_cast<TFmTradeVoucher *>(&form);
                    ASSERT_TRUE(trade && trade->ChoosePartner(QString::fromUtf8(k.Partner)));
                }
                input::typeInCell(f.Grid, 1, 1, QLatin1String(k.Kit ? "K-001" : "S-001"));
                QApplication::processEvents();
                f.UpdateLineTotals();
                const int priceColumn = input::lineColumn(f.Lines().get(), QStringLiteral("单价"));
                price = f.Grid->CellText(priceColumn, 1);
                total = f.LbSum->text();
                Ref<IRowEx> row = query<IRowEx>(f.Lines()->GetItems()->Get(0));
                for (int c = 1; c < f.Grid->ColCount(); ++c) {
                    check(QStringLiteral("cell"), f.Grid->CellText(c, 1));
                    if (row)
                        check(QStringLiteral("hint"), row->GetColHint(c - 1));
                }
                check(QStringLiteral("total"), total);
                if (QLatin1String(w.Name) == QLatin1String("clerk1") && !*k.Partner)
                    input::grabToPng(&form,
                                     QStringLiteral("rights-%1-clerk.png").arg(QLatin1String(k.Button)));
                ran = true;
                f.reject();
            });
            input::click(newButton(k.Button));
            TFmVoucher::SetRunner({});
            ASSERT_TRUE(ran);
            EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
            if (QLatin1String(k.Button) == QLatin1String("acInStoreRoom")) {
                EXPECT_EQ(price, QLatin1String(w.ReceiptPrice)) << "suggested receipt price";
            }
            if (QLatin1String(k.Button) == QLatin1String("acOutStoreRoom") ||
                QLatin1String(k.Button) == QLatin1String("AcQuotation")) {
                EXPECT_EQ(price, QLatin1String(w.IssuePrice)) << "suggested sale price";
            }
        }
    }
}

// Says yes to every question and gives a name to every text box, so that a command the user has no
// right to would run through.
class TYesAnswerer : public TInterfacedObject, public IDialogAnswerer
{
    ZQ_INTERFACES(TInterfacedObject, IDialogAnswerer)
public:
    bool AnswerMessageBox(const QString &text, const QString &, int flags, int &result) override
    {
        texts << text;
        const int buttons = flags & 0xF;
        result = buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
        return true;
    }
    bool AnswerText(const QString &, const QString &, QString &value, bool &accepted) override
    {
        value = QStringLiteral("改名%1").arg(++inputs);
        accepted = true;
        return true;
    }
    bool AnswerSelection(IInterface *, const QString &, bool, IInterfaceList *,
                         Ref<IInterfaceList> &chosen) override
    {
        chosen = nullptr;
        return true;
    }
    QStringList texts;
    int inputs = 0;
};

// A user who may only look (查阅 of the documents, no master-data right) tries every command of the
// parts', providers' and customers' folders, in the tree, on the list, on a sub-folder's row and on
// a record's row: each that would change the book is refused by name, and the book is unchanged.
TEST_F(RightsWalkTest, AViewOnlyUserChangesNoFolderAndNoRecord)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    exec(QStringLiteral("insert into EWareFolder (IID,PathIID,FolderName) values ('%1','%2','液压件')")
             .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
    exec(QStringLiteral("insert into EProviderFolder (IID,PathIID,FolderName) values ('%1','%2','本省')")
             .arg(Guid::create().toString(), GUID_ModuleProvider.toString()));
    exec(QStringLiteral("insert into ECustomerFolder (IID,PathIID,FolderName) values ('%1','%2','本市')")
             .arg(Guid::create().toString(), GUID_ModuleCustomer.toString()));
    QString xml = QStringLiteral("<__AuthorityElements>");
    for (const Ref<IAuthorityElement> &item : CreateRightsCatalogue(true))
        xml += QStringLiteral("<%1>%2</%1>")
                   .arg(query<IUniqueObject>(item)->GetID().toString())
                   .arg(item->GetActionCaptions().value(0) == QStringLiteral("查阅") ? 1 : 0);
    exec(QStringLiteral(
             "insert into Audit (IID, UserName, NikeName, PassWrd, MD5PassWrd, AuthorityXML, Comments, "
             "Status) values ('%1', 'viewer', '查阅员', '', 'd41d8cd98f00b204e9800998ecf8427e', '%2', '', 0)")
             .arg(Guid::create().toString(), xml));
    const auto snapshot = [this] {
        QStringList rows;
        for (const char *table : {"EWare", "EWareFolder", "EProvider", "EProviderFolder", "ECustomer",
                                  "ECustomerFolder", "EStoreRoom", "ERefOrgan", "ERefOrganFolder"}) {
            Ref<IRecordset> rs =
                conn()->OpenBoundRecordset({QStringLiteral("select * from %1 order by IID").arg(table), {}});
            for (; rs && !rs->Eof(); rs->Next()) {
                QStringList fields{QLatin1String(table)};
                for (int f = 0; f < rs->FieldCount(); ++f)
                    fields << rs->Value(f).toString();
                rows << fields.join('|');
            }
        }
        return rows;
    };
    const QStringList before = snapshot();
    window->show();
    ASSERT_TRUE(loginAs("viewer"));
    auto yes = make<TYesAnswerer>();
    units->Program()->SetDialogAnswerer(yes.get());
    closeWhatIsLeftOpen();

    // The enabled commands of the menu at a place, each run from a menu opened again.
    const auto runAll = [&](const QStringList &node,
                            const std::function<std::pair<QWidget *, QPoint>()> &place, QStringList &ran) {
        auto enabled = [&] {
            QStringList texts;
            auto [w, at] = place();
            if (w)
                rightClick(w, at, [&](QMenu *menu) {
                    for (QAction *a : menu->actions())
                        if (a->isEnabled() && !a->isSeparator() && !a->menu())
                            texts << a->text();
                });
            return texts;
        };
        for (const QString &command : enabled()) {
            click(this->node(node));
            auto [w, at] = place();
            if (!w)
                continue;
            rightClick(w, at, [&](QMenu *menu) {
                for (QAction *a : menu->actions())
                    if (a->text() == command && a->isEnabled()) {
                        menu->close();
                        a->trigger();
                        ran << command;
                        return;
                    }
            });
            QApplication::processEvents();
        }
    };
    QStringList ran;
    for (const QStringList &node :
         {QStringList{QStringLiteral("基本信息"), QStringLiteral("配件目录")},
          QStringList{QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("供货商")},
          QStringList{QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("客户")}}) {
        SCOPED_TRACE(node.join('/').toStdString());
        ASSERT_TRUE(this->node(node));
        click(this->node(node));
        ASSERT_TRUE(window->IsListPageShown());
        // The folder's node in the tree.
        runAll(
            node,
            [&]() -> std::pair<QWidget *, QPoint> {
                QTreeWidgetItem *item = this->node(node);
                return {tree()->viewport(), tree()->visualItemRect(item).center()};
            },
            ran);
        // The sub-folder's row and the record's row of the list, and the list below its rows.
        for (int row : {0, 1, -1})
            runAll(
                node,
                [&]() -> std::pair<QWidget *, QPoint> {
                    TCellView *view = listView();
                    if (!view || row >= view->model()->rowCount())
                        return {nullptr, {}};
                    if (row < 0)
                        return {view->viewport(), QPoint(20, view->viewport()->height() - 10)};
                    const QRect r = view->visualRect(view->model()->index(row, 0));
                    return {view->viewport(), QPoint(r.left() + 8, r.center().y())};
                },
                ran);
    }
    watchdog.stop();
    units->Program()->SetDialogAnswerer(answerer.get());
    EXPECT_TRUE(ran.contains(QStringLiteral("新建 文件夹 (&F)"))) << ran.join(' ').toStdString();
    EXPECT_TRUE(ran.contains(QStringLiteral("重命名(&R)"))) << ran.join(' ').toStdString();
    EXPECT_EQ(snapshot(), before) << "ran: " << ran.join(", ").toStdString();
    const QStringList refused = yes->texts.filter(QStringLiteral("用户 viewer 没有权限进行"));
    EXPECT_TRUE(refused.join('\n').contains(QStringLiteral("新建 文件夹")))
        << yes->texts.join('\n').toStdString();
    EXPECT_EQ(yes->inputs, 0) << "no name asked for a folder the user may not make or rename";
}

} // namespace
