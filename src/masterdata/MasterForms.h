#pragma once
// The windows master data opens are widgets: the forms' library makes them and installs its
// makers here at start-up (InstallForms). A maker left empty (a program of the engine alone)
// leaves the record without an edit form, so the commands that need one are disabled.
#include <functional>
#include <utility>

#include <QList>
#include <QString>

#include "framework/comm/ActionIntf.h"
#include "framework/comm/Currency.h"
#include "framework/comm/Guid.h"

namespace zq {

struct ISqlAccountBookElement;
struct IWareElement;
struct IWareSet;
struct TRecordKind;

// One store room's row of a part's stock-take.
struct TStockTakeRow
{
    Guid Room;
    QString Label; // "room(仓位:position)"
    Currency Stock;
    bool DecimalUnit = false;
};

struct TMasterFormMakers
{
    // The edit form of a record of a described kind (customers, providers, other units, store rooms).
    std::function<Ref<IEditDialog>(const TRecordKind &kind)> Record;
    std::function<Ref<IEditDialog>()> Ware;
    std::function<Ref<IEditDialog>(ISqlAccountBookElement *book)> AccountHeading;
    std::function<Ref<IEditDialog>()> MyCompany;
    // The stock-take of a part; false when cancelled, else counted holds the rooms switched to
    // adjustment with their counted quantities.
    std::function<bool(const QString &wareName, const QList<TStockTakeRow> &rows,
                       QList<std::pair<Guid, Currency>> &counted)>
        StockTake;
    // The assembly model of a part over its lines; false when cancelled, else cost holds the
    // model's cost.
    std::function<bool(IWareElement *ware, const Ref<IWareSet> &lines, const QString &comments,
                       ISqlAccountBookElement *book, Currency &cost)>
        AssemblyModel;
};

TMasterFormMakers &MasterFormMakers();

} // namespace zq
