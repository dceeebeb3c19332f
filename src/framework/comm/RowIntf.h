#pragma once
// The framework's interfaces: rights items, rows, XML and web.
#include "ElementIntf.h"

namespace zq {

// ---- Rights, rows, XML and web -----------------------------------------------------------

struct IAuthorityElement : IElement
{
    ZQ_IID(IElement, "{4DF6092F-B5B5-4B45-9281-A1B0AAA5A3CA}")
    virtual uint32_t GetMask() = 0;
    virtual void SetMask(uint32_t mask) = 0;
    virtual QStringList GetActionCaptions() = 0;
    virtual bool IsAccessible() = 0;
    virtual QString GetGroupCaption() = 0;
};
using TAuthorityElementDynArray = QList<Ref<IAuthorityElement>>;

struct IRow : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{3CF74F76-3CBB-4E89-B7A2-704D0B546140}")
    virtual QString GetCaption() = 0;
    virtual int GetColCount() = 0;
    virtual QString GetColCaption(int column) = 0;
    virtual int GetColFlags(int column) = 0;
    virtual int GetColEditStyle(int column) = 0;
    virtual QVariant GetColValue(int column) = 0;
    virtual void SetColValue(int column, const QVariant &value) = 0;
    virtual bool IsFilled() = 0;
    virtual bool Validate(int &column) = 0;
    virtual void Clear() = 0;
};

struct IRowEx : IRow
{
    ZQ_IID(IRow, "{F8080DFB-6025-4D9D-8279-1C51E1D3CAD7}")
    virtual QString GetColHint(int column) = 0;
};

struct IRowColor : IRow
{
    ZQ_IID(IRow, "{8C600D8B-774D-4D3F-AA97-4E52597EBC9E}")
    virtual uint32_t GetColColor(int column) = 0; // 0x00BBGGRR
};

// The editable lines behind the document line grid; columns and rows count from 0.
struct IRowSet : ICollection
{
    ZQ_IID(ICollection, "{0EDDB195-476A-4BB6-8AFF-133585E705F0}")
    virtual HResult PasteRows(int index, IInterfaceList *rows) = 0;
    virtual int GetColCount() = 0;
    virtual QString GetColCaption(int column) = 0;
    // The total of a summable column; the empty text when it adds up to 0.
    virtual HResult GetColSum(int column, QVariant &value) = 0;
    virtual int GetColFlags(int column) = 0;
    virtual HResult AddRow(Ref<IRow> &row) = 0;
    // Appends when the index lies outside the rows.
    virtual HResult InsertRow(int index, Ref<IRow> &row) = 0;
    // Null outside the rows.
    virtual HResult GetRow(int index, Ref<IRow> &row) = 0;
    virtual QVariant GetCellValue(int column, int row) = 0; // Null for a missing row
    virtual void SetCellValue(int column, int row, const QVariant &value) = 0;
    virtual int GetCellFlags(int column, int row) = 0;
    virtual QString GetCellHint(int column, int row) = 0;
};

// The owner of the rows behind a row set: it makes the rows and takes pasted ones.
struct IRowSource : ICollection
{
    ZQ_IID(ICollection, "{CB450F8D-CA10-42B2-9A46-6491BDF19562}")
    // A new row, not yet among the rows; null when no row can be made.
    virtual HResult CreateRow(Ref<IInterface> &row) = 0;
    // Lays the rows or elements of the list over the rows from the index on.
    virtual HResult PasteRows(int index, IInterfaceList *rows) = 0;
};

struct IXmlAttrObject : IInterface
{
    ZQ_IID(IInterface, "{6C0D09EB-B8E4-434C-8106-EBED81C096AC}")
    virtual QString GetTagName() = 0;
    virtual QString GetAttrName(int index) = 0;
    virtual QVariant GetAttrValue(int index) = 0;
    // Null and unparsable values are ignored.
    virtual void SetAttrValue(int index, const QVariant &value) = 0;
    virtual int GetAttrCount() = 0;
};

struct IXmlNodeAble : IInterface
{
    ZQ_IID(IInterface, "{5C321EB9-035B-44DB-A89F-D9EA9723235E}")
    virtual HResult LoadFromXmlNode(const QDomElement &node) = 0;
    virtual HResult SaveToXmlNode(QDomElement &node) = 0;
};

struct IXmlTextAble : IInterface
{
    ZQ_IID(IInterface, "{E4E1E0FE-94A7-455B-8D95-386B2E9239AD}")
    virtual QString SaveToXmlText() = 0;
    virtual HResult LoadFromXmlText(const QString &text) = 0;
};

} // namespace zq
