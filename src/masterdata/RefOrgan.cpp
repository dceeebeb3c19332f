#include "RefOrgan.h"

namespace zq {

const TRecordKind &RefOrganKind()
{
    static const TRecordKind kind = [] {
        using C = TRecordColumn;
        TRecordKind k;
        k.Table = QStringLiteral("ERefOrgan");
        k.FolderTable = QStringLiteral("ERefOrganFolder");
        k.Module = GUID_ModuleRefOrgan;
        k.ImageKind = GUID_KindRefOrgan;
        k.RecordIID = IRefOrganElement::IID;
        k.FolderIID = IRefOrganFolder::IID;
        k.ImageURL = QStringLiteral("res://kestromaui.dll/RefOrganELEMENT.BMP");
        k.TypeCaption = QStringLiteral("往来目录");
        k.ItemCaption = k.ManagerCaption = QStringLiteral("其他单位");
        k.RecordClass = QStringLiteral("TRefOrganElement");
        k.RowClass = QStringLiteral("TAdvRefOrganElement");
        k.FolderClass = QStringLiteral("TRefOrganFolder");
        k.ManagerClass = QStringLiteral("TRefOrganManager");
        // Only the name and the number are cleared for a new entry.
        k.Columns = StandardHead() + QList<C>{C::Text("SerialCode", "编号", 50).Listed(1),
                                              C::Text("RefOrganName", "名称", 50).Listed(0),
                                              C::Integer("RefOrganType").Keep(),
                                              C::Integer("RefOrganInfoVersion").Keep(),
                                              C::Text("RefOrganInfoIndexword", "内容", 0).Listed(10, false).Keep(),
                                              C::Text("RefOrganInfoXML", "", 0).Keep(),
                                              C::Money("OpeningReceivePayAble", "期初应收").Listed(9).Keep(),
                                              C::Cell(TDerived::TypeCaption, "类型").Listed(19, false)};
        k.NameColumn = QStringLiteral("RefOrganName");
        k.HintColumn = QStringLiteral("RefOrganInfoIndexword");
        k.HoldItems = {{QStringLiteral("自动编号"), {}}};
        k.ShortList = CounterpartShortList("往来名称");
        k.Page = {QStringLiteral("RefOrgan.htm"), {QStringLiteral("RefOrganName"), QStringLiteral("SerialCode"), {}}, {}};
        k.OrganType = 2;
        k.ListOrder = QStringLiteral("EstablishTime Asc");
        k.OffersImportAndOrder = false;
        k.InUseCountSQL = {
            QStringLiteral("select Count(*) from \"Fn_C/ARefOrgan\" where RefOrgan_IID=%s "),
            QStringLiteral("select Count(*) from  Fn_RefOrganCA() Fn_RefOrganCA where RefOrgan_IID=%s ")};
        k.NewRecord = [] { return Ref<TMasterRecord>(make<TRefOrganElement>().get()); };
        k.NewRow = [] { return Ref<TMasterRecord>(make<TAdvRefOrganElement>().get()); };
        k.FolderOf = &IZqAccountBookElement::GetRefOrganFolder;
        k.Finish();
        return k;
    }();
    return kind;
}

} // namespace zq
