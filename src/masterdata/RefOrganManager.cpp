/*
 * Gives the folder of the other-unit tree its statements and its factories: a select for the
 * records filed directly in it, another for its subfolders, and the empty row and folder objects.
 */
#include "RefOrganManager.h"

#include "framework/comm/Format.h"

namespace zq {

QString TRefOrganFolder::GetChildItemsSQL()
{
    // The folder's GUID goes into the text as a literal, not as a bound value. The order is the
    // one RefOrganKind names as ListOrder.
    return Format(
        QStringLiteral(
            "select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime, SerialCode,RefOrganName,"
            "RefOrganType,RefOrganInfoVersion,RefOrganInfoIndexword,RefOrganInfoXML,"
            "OpeningReceivePayAble From ERefOrgan where PathIID =%0:s Order by EstablishTime Asc;"),
        {GuidToSQL(GetID())});
}

QString TRefOrganFolder::GetChildFoldersSQL()
{
    return Format(
        QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime From ERefOrganFolder where "
                       "PathIID =%0:s;"),
        {GuidToSQL(GetID())});
}

Ref<TDBBaseElement> TRefOrganFolder::NewRow()
{
    return Ref<TDBBaseElement>(make<TAdvRefOrganElement>().get());
}

Ref<TMasterDataFolder> TRefOrganFolder::NewSubFolder()
{
    return Ref<TMasterDataFolder>(make<TRefOrganFolder>().get());
}

Ref<IInterface> TRefOrganFolder::LookUpFolder(IZqAccountBookElement *book, const Guid &id)
{
    return book->GetRefOrganFolder(id, identityOf());
}

} // namespace zq
