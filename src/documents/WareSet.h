#pragma once
// Line sets: the ordered lines of one document (or of a part's assembly template), their
// totals and checks, the grid's row set, the list view's cell set, paste and drop, assembly
// explosion and the stored "Wareset" XML.
#include <memory>
#include <utility>
#include <vector>

#include <QDomElement>
#include <QStringView>
#include <QVarLengthArray>

#include "AdvWareRow.h"
#include "framework/comm/CellText.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CollectionOP.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/RowCollectionOP.h"
#include "framework/opclass/SelectedRange.h"

namespace zq {

class TWareSet : public TAggregateParentUniqueElement,
                 public IWareSet,
                 public IContextMenuAble,
                 public ICopyAble,
                 public IXmlNodeAble,
                 public IXmlTextAble,
                 public IDropAble,
                 public ITextHashAble
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    explicit TWareSet(TWareRowClass rowClass);
    ~TWareSet() override;

    // ---- Virtual operations -------------------------------------------------------------------
    // The layouts of a displayed set are kept per line class.
    QString GetClassType() override { return RowClassName(); }
    virtual Ref<TWareRow> NewRowFromXml(const QDomElement &node);
    virtual Ref<TWareSet> NewEmptySetOf() = 0;
    QString GetCaption() override { return QStringLiteral("配件清单"); }

    // ---- IWareSet -----------------------------------------------------------------------------
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetHint() override; // the summary stored with the documents
    QString GetTypeCaption() override { return QStringLiteral("配件列表"); }
    Ref<IInterfaceList> GetItems() override { return lines_; }
    HResult LoadLegacyXml(const QDomNode &node) override;
    Currency GetTotalAmount() override;
    float GetTotalNumber() override;
    bool ValidateRows(int &column, int &row) override;
    int NegateAll() override;
    Ref<IWareRow> NewRowFrom(IWareRow *line) override;
    void SetPriceEvent(const TWarePriceEvent &event) override { PriceEvent = event; }
    int ExpandAssembly(Ref<IWareSet> &rawParts) override;
    Ref<IWareSet> NewEmptySet() override;

    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    HResult CopyToClipboard() override;
    // The "Wareset" element with one "WareRow" per line that has a part.
    HResult SaveToXmlNode(QDomElement &node) override;
    // Appends one line per "WareRow" child; a null node adds nothing.
    HResult LoadFromXmlNode(const QDomElement &node) override;
    // The stored text: attributes in their fixed order, no XML declaration.
    QString SaveToXmlText() override;
    // Parses text (remembering its hash) and appends its lines; text that does not parse adds
    // nothing, answers E_FAIL and leaves the parser's message in ParseError.
    HResult LoadFromXmlText(const QString &text) override;
    int DragOver(const QMimeData *data) override;
    HResult Drop(const QMimeData *data, int effect) override;
    int32_t GetTextHash() override { return TextHash; }

    // ---- Further operations -------------------------------------------------------------------
    Ref<TWareRow> NewLine();
    Ref<TWareRow> NewRowForWare(IWareElement *ware);
    HResult PasteRows(int position, IInterfaceList *list);
    Ref<IAccountBookSyntax> GetAccountBookSyntax();
    Ref<ISqlAccountBookElement> AccountBook();
    Ref<ISynchronizationAble> GetSynchronization() { return {}; }
    TWareRowClass RowClass() const { return rowClass_; }
    QString RowClassName();
    // The line at index as a document line; null outside or for other entries.
    TWareRow *Line(int index);
    int Count() { return lines_->GetCount(); }

    TDesignAbleCellsetOP *DesignOp();
    TCellsetOP *CellsetOp();

    TWarePriceEvent PriceEvent;
    int32_t TextHash = 0;
    QString ParseError;
    QString className() const override { return QStringLiteral("TWareSet"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    IInterface *self() { return static_cast<IWareSet *>(this); }
    // The template line that answers column captions and flags.
    TWareRow *templateRow();

private:
    TWareRowClass rowClass_;
    Ref<IInterfaceList> lines_;
    Ref<TWareRow> template_;
    TNotifyEvent menuNotify_;
    std::unique_ptr<TAccountBookSyntax> bookLink_;
    std::unique_ptr<TDesignAbleCellsetOP> designOp_;
    std::unique_ptr<TCellsetOP> cellsetOp_;
};

// Lines shown in the list view and on pages, through the lines' list columns.
class TWareCellset : public TWareSet
{
public:
    using TWareSet::TWareSet;
    Ref<TWareSet> NewEmptySetOf() override;
    QString className() const override { return QStringLiteral("TWareCellset"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    std::unique_ptr<TLIstItemCollectionOP> listOp_;
};

// Lines edited in the document grid.
class TWareRowset : public TWareSet, public IRowSet, public IRowSource
{
    ZQ_FORWARD_IINTERFACE(TWareSet)
public:
    using TWareSet::TWareSet;
    ~TWareRowset() override;
    Ref<TWareSet> NewEmptySetOf() override;
    QString GetClassType() override { return className(); }

    Guid GetID() override { return TWareSet::GetID(); }
    QString GetCaption() override { return TWareSet::GetCaption(); }
    QString GetHint() override { return TWareSet::GetHint(); }
    QString GetTypeCaption() override { return TWareSet::GetTypeCaption(); }
    Ref<IInterfaceList> GetItems() override { return TWareSet::GetItems(); }

    // IRowSource: a new line of the set's class, attached and given the price event.
    HResult CreateRow(Ref<IInterface> &row) override;
    // IRowSet
    HResult PasteRows(int index, IInterfaceList *rows) override { return TWareSet::PasteRows(index, rows); }
    int GetColCount() override;
    QString GetColCaption(int column) override;
    HResult GetColSum(int column, QVariant &value) override;
    int GetColFlags(int column) override;
    HResult AddRow(Ref<IRow> &row) override;
    HResult InsertRow(int index, Ref<IRow> &row) override;
    HResult GetRow(int index, Ref<IRow> &row) override;
    QVariant GetCellValue(int column, int row) override;
    void SetCellValue(int column, int row, const QVariant &value) override;
    int GetCellFlags(int column, int row) override;
    QString GetCellHint(int column, int row) override;

    QString className() const override { return QStringLiteral("TWareRowset"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    Ref<IRow> rowAt(int index);
    std::unique_ptr<TRowsetOP> rowsetOp_;
    // Draws the grid's cells from the lines.
    std::unique_ptr<TRowCollectionOP> painter_;
};

// A part's assembly template: general lines.
class TCommWareset : public TWareRowset
{
public:
    TCommWareset() : TWareRowset(&NewWareRowOf<TAssemblyModelAdvWareRow>) {}
    Ref<TWareSet> NewEmptySetOf() override;
    QString className() const override { return QStringLiteral("TCommWareset"); }
};

// ---- What the account book asks of line sets --------------------------------------------------

// One "WareRow" element's attributes, name and value, in the order written.
using TPlainRowAttributes = QVarLengthArray<std::pair<QStringView, QStringView>, 12>;
// The rows of a lines text in the plain form the program writes: a root element holding only
// empty "WareRow" elements, each attribute after one blank, in double quotes, with a value that
// needs no entity and holds no control character or surrogate. False (rows as they were) for
// anything else, which the XML reader then reads: what it accepts is always well-formed and
// reads as the XML reader reads it.
bool ReadPlainWareRows(QStringView text, std::vector<TPlainRowAttributes> &rows);

// A set of the kind's line class attached to book, loaded from text.
Ref<TWareSet> LoadWareSetText(ISqlAccountBookElement *book, const QString &xml, const Guid &kind,
                              bool cellSet);
// The legacy form converted; 1, with an empty "Wareset" for text that does not parse.
int UpgradeWareSetText(ISqlAccountBookElement *book, const QString &legacyXml, const Guid &kind,
                       Currency &total, QString &xml);
// A part's assembly model: its lines loaded into set (a new general set when null), each
// quantity multiplied by factor.
HResult LoadAssemblyModelText(ISqlAccountBookElement *book, const QString &xml, Ref<IWareSet> &set,
                              float factor);

} // namespace zq
