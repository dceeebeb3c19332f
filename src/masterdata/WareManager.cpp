/*
 * Serves parts as list rows and part folders as tree nodes over the EWare and EWareFolder tables.
 * A cell request goes from a list position through listColumn to a column of WareTable(), where
 * the user's right on that column decides between the value and a concealed mark. Resolve turns a
 * path component into a part's ledger or price guide. The folder half hands its base class the
 * bound statements and the new objects it needs to fill the tree.
 */
#include "WareManager.h"

#include "RecordHelpers.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/BoundStatement.h"
#include "framework/comm/CellText.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/DocumentManagerServices.h"
#include "framework/comm/SqlDialect.h"

namespace zq {

// ---- TAdvWareElement ----------------------------------------------------------------------------

const TWareColumn *TAdvWareElement::listColumn(int column)
{
    // ListRow holds indexes into WareTable(), not columns. With a row of {0, 3, 5}, position 1
    // gives table column 3 and position 3 gives null.
    const QList<int> &row = WareKind().ListRow();
    return column >= 0 && column < row.size() ? &WareTable()[row[column]] : nullptr;
}

int TAdvWareElement::GetColCount()
{
    return int(WareKind().ListRow().size());
}

QString TAdvWareElement::GetColCaption(int column)
{
    const TWareColumn *c = listColumn(column);
    return c ? c->Column.Caption : QString();
}

// A column without a Right is open to everyone. GetColValue and GetColFlags both ask here, so an
// empty cell and its concealed mark agree.
bool TAdvWareElement::shown(const TWareColumn &column)
{
    return column.Right.isNull() ||
           BookUserHoldsAll(GetAccountBook().get(), {{column.Right, column.RightBit}});
}

QVariant TAdvWareElement::GetColValue(int column)
{
    const TWareColumn *c = listColumn(column);
    if (!c || !shown(*c))
        return QString();
    // Subtracting data() turns the pointer back into the table index StoredValue is given; the
    // list position would name another column once the two orders differ.
    return c->Cell ? c->Cell(*this) : StoredValue(int(c - WareTable().data()));
}

int TAdvWareElement::GetColumnHidden(int column)
{
    const TWareColumn *c = listColumn(column);
    return c && c->Column.Shown ? 0 : -1;
}

int TAdvWareElement::GetColFlags(int column)
{
    const TWareColumn *c = listColumn(column);
    // A withheld column loses its own flags altogether, so a summing or currency flag does not
    // survive beside the concealed mark.
    CellFlags flags = !c ? 0 : shown(*c) ? c->Column.Flags : cfConcealed | cfAlignRight;
    if (GetStatus() == -1)
        flags |= cfGrayText;
    return int(flags);
}

HResult TAdvWareElement::Resolve(const QString &component, Ref<IInterface> &element)
{
    // S_OK with a null element means nothing was resolved, so a caller has to test the element as
    // well as the result.
    element = nullptr;
    const QString upper = component.toUpper();
    if (upper.contains(FoldersKeyword)) {
        const auto id = ComponentGuid(upper);
        if (!id)
            return S_OK;
        // The stock ledger asks the rights of the document kinds that guard it.
        QList<std::pair<Guid, int>> rights;
        for (const TDocumentKindInfo &kind : DocumentKindInfos())
            if (kind.GuardsStockLedger)
                rights.append({kind.Manager, 0});
        // An empty rights list refuses the ledger too: at least one kind must guard it.
        if (rights.isEmpty() || !BookUserHoldsAll(GetAccountBook().get(), rights))
            return S_OK;
        if (*id == GUID_WareStockLedger)
            element = NewRecordLedger(static_cast<IWareElement *>(this), *id);
        return S_OK;
    }
    if (upper.contains(QLatin1String(PriceGuideKeyword)))
        if (Ref<IZqAccountBookElement> book = ProductBookOf(GetAccountBook().get()))
            element = book->CreatePriceGuide(static_cast<IWareElement *>(this), nullptr, GUID_NULL);
    return S_OK;
}

// ---- TWareFolder --------------------------------------------------------------------------------

TBoundStatement TWareFolder::withFolderID(const QString &sql)
{
    return {sql, {QVariant::fromValue(GetID())}};
}

TBoundStatement TWareFolder::GetChildItemCountSQL()
{
    return withFolderID(QStringLiteral("select Count(*) From EWare where PathIID =$1;"));
}

TBoundStatement TWareFolder::GetChildItemsSQL()
{
    // arg fills %1 and %2 with the columns and the order, while $1 stays in the text for the bound
    // folder GUID.
    return withFolderID(QStringLiteral("select %1 From EWare where PathIID =$1 Order by %2;")
                            .arg(WareKind().SelectColumns(), WareKind().ListOrder));
}

TBoundStatement TWareFolder::GetChildFoldersSQL()
{
    return withFolderID(
        QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime From EWareFolder where "
                       "PathIID =$1 Order by Frequency DESC,EstablishTime Asc;"));
}

Ref<TDBBaseElement> TWareFolder::NewRow()
{
    return Ref<TDBBaseElement>(make<TAdvWareElement>().get());
}

Ref<TMasterDataFolder> TWareFolder::NewSubFolder()
{
    return Ref<TMasterDataFolder>(make<TWareFolder>().get());
}

Ref<IInterface> TWareFolder::LookUpFolder(IZqAccountBookElement *book, const Guid &id)
{
    return book->GetWareFolder(id, identityOf());
}

HResult TWareFolder::SetRecordFrequency(IInterface *record, int weight)
{
    Ref<IWareElement> ware = query<IWareElement>(record);
    return ware ? ware->SetFrequency(weight) : E_FAIL;
}

} // namespace zq
