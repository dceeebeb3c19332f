/*
 * Builds the descriptor of the other-business-unit record: its columns, captions, page, form,
 * in-use statements and folder lookup. The lambda starts from the settings that counterparts
 * share, replaces what differs for this kind and closes with Finish. The record classes hand the
 * finished descriptor to their base on construction, so it has static lifetime and is given out as
 * const.
 */
#include "RefOrgan.h"

namespace zq {

// The static is initialised on the first call, and the language lets a single thread run the
// initialiser. Later calls return the same object, so the reference may be kept.
const TRecordKind &RefOrganKind()
{
    static const TRecordKind kind = [] {
        using C = TRecordColumn;
        TRecordKind k = CounterpartKind(QStringLiteral("RefOrgan"), GUID_ModuleRefOrgan, GUID_KindRefOrgan,
                                        IRefOrganElement::IID, IRefOrganFolder::IID, 2);
        k.ImageURL = QStringLiteral("res://kestromaui.dll/RefOrganELEMENT.BMP");
        k.SetCaptions(QStringLiteral("往来目录"), QStringLiteral("其他单位"));
        // A new entry clears the name, the number and the opening balance; a unit's opening balance is
        // its own, never the one of the unit entered before.
        k.Columns =
            StandardHead() + QList<C>{C::Text("SerialCode", "编号", 50).Listed(1),
                                      C::Text("RefOrganName", "名称", 50).Listed(0),
                                      C::Integer("RefOrganType").Keep(),
                                      C::Integer("RefOrganInfoVersion").Keep(),
                                      C::Text("RefOrganInfoIndexword", "内容", 0).Listed(10, false).Keep(),
                                      C::Text("RefOrganInfoXML", "", 0).Keep(),
                                      C::Money("OpeningReceivePayAble", "期初应收").Listed(9),
                                      C::Cell(TDerived::TypeCaption, "类型").Listed(19, false)};
        // Both are names of columns declared above. Renaming a column means changing it here, in
        // Page and in the form as well.
        k.SetNames(QStringLiteral("RefOrganName"), QStringLiteral("RefOrganInfoIndexword"));
        k.ShortList = CounterpartShortList("往来名称");
        k.Page = {QStringLiteral("RefOrgan.htm"),
                  {QStringLiteral("RefOrganName"), QStringLiteral("SerialCode"), {}},
                  {}};
        // Listed in the order they were made, never greyed, without import or saved order.
        k.GrayWhenDisabled = k.CountsChildren = k.OffersImportAndOrder = false;
        k.ListOrder = QStringLiteral("EstablishTime Asc");
        // Both statements count the rows that name the unit, whose GUID is $1. They differ in the
        // source: one reads a relation, the other calls a function.
        k.InUseCountSQL = {
            QStringLiteral("select Count(*) from \"Fn_C/ARefOrgan\" where RefOrgan_IID=$1 "),
            QStringLiteral("select Count(*) from  Fn_RefOrganCA() Fn_RefOrganCA where RefOrgan_IID=$1 ")};
        k.Form = CounterpartForm(QStringLiteral("业务单位"), QStringLiteral("编号"),
                                 QStringLiteral("单位名称"), QStringLiteral("EOrganName"));
        k.Form.Name = QStringLiteral("FmRefOrgan");
        k.Form.Fields = {
            {QStringLiteral("OpeningReceivePayAble"), QStringLiteral("期初应收"), TFormField::Money, {}}};
        k.Form.TakenNameText = QStringLiteral("提示:系统发现该单位名称(%s)已存在于其他往来单位中");
        // The form keeps no other information of the unit.
        k.Form.Fixed = {{QStringLiteral("RefOrganType"), 0},
                        {QStringLiteral("RefOrganInfoVersion"), 0},
                        {QStringLiteral("RefOrganInfoIndexword"), QString()},
                        {QStringLiteral("RefOrganInfoXML"), QString()}};
        MakeRecordsOf<TRefOrganElement, TAdvRefOrganElement>(k);
        k.FolderOf = &IZqAccountBookElement::GetRefOrganFolder;
        // Stays last, after the columns, names, form and record makers are set.
        k.Finish();
        return k;
    }();
    return kind;
}

} // namespace zq
