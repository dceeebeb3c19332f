/*
 * Imports parts, customers or providers from a sheet, and the same columns from an XML catalogue
 * that can be fetched over HTTP. A TImportKind describes the columns and checks of a module;
 * TImportCollection maps the source onto them and keeps the raw cells of each row. BuildRecord
 * turns a row into a record on demand, for the preview through Reasons and again for SaveAll, so
 * both judge by the same rules. New records are collected and written in groups, updates one at a
 * time, and Summary words the outcome. Loading has to come before either, as they work on rows_.
 */
#include "Import.h"

#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include "framework/comm/StoredRange.h"
#include "framework/comm/TaskSteps.h"
#include "Customer.h"
#include "MasterRecord.h"
#include "Provider.h"
#include "Ware.h"
#include "accountbook/AccountBook.h"
#include "accountbook/BookFileTools.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/TypedNumber.h"
#include "framework/comm/WebConnection.h"
#include "framework/comm/Workbook.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/opclass/SQLBaseElementOP.h"

namespace zq {

namespace {

// The opening stock that the import writes is marked as such in the stock rows.

TImportColumn text(const char *caption, const char *field)
{
    // The caption serves as both names of the column; room and aliases stay empty, and money() and
    // alias() adjust the result.
    return {QString::fromUtf8(caption),
            QString::fromUtf8(caption),
            QString::fromUtf8(field),
            TImportTarget::Text,
            {},
            {}};
}

TImportColumn money(const char *caption, const char *field)
{
    TImportColumn c = text(caption, field);
    c.Target = TImportTarget::Money;
    return c;
}

// A column of the part, named by its handle.
TImportColumn text(const char *caption, const TColumnRef<QString> &column)
{
    // The empty field name is a placeholder, replaced by the name that the part's column table
    // gives for the handle.
    TImportColumn c = text(caption, "");
    c.Field = WareColumns().NameOf(column);
    return c;
}

TImportColumn money(const char *caption, const TColumnRef<Currency> &column)
{
    TImportColumn c = text(caption, "");
    c.Field = WareColumns().NameOf(column);
    c.Target = TImportTarget::Money;
    return c;
}

// Works on its own copy and returns it, so the calls can be nested inside a column list.
TImportColumn alias(TImportColumn c, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        c.Aliases << QString::fromUtf8(n);
    return c;
}

TImportKind wareKind()
{
    TImportKind k;
    k.Module = GUID_ModuleWare;
    k.SourceHeader = QStringLiteral("选择配件目录数据源");
    k.TaskCaption = QStringLiteral("导入配件目录");
    k.StepText = QStringLiteral("导入目录...");
    const TWareColumns &w = WareColumns();
    k.NameField = w.NameOf(w.WareName);
    // A sheet headed like the part form or like the parts list maps by itself.
    k.Columns = {alias(text("编号", w.SerialCode), {"配件编号", "编码", "配件编码"}),
                 alias(text("原厂编号", w.FactorySN), {"原厂编码", "原厂号"}),
                 alias(text("配件名称", w.WareName), {"名称", "品名"}),
                 alias(text("规格型号", w.OtherDeploy), {"型号", "规格"}),
                 alias(text("车型", w.ApplyFor), {"配置车型", "适用车型"}),
                 alias(text("产地", w.Manufacturer_Name), {"厂家", "生产厂家"}),
                 alias(text("单位", w.UnitName), {"计量单位"}),
                 alias(money("参考购价", w.InPrice), {"参考购入价", "参考进价", "进价", "采购价", "购价"}),
                 alias(money("参考销价", w.OutPrice), {"参考销售价", "参考售价", "销售价", "售价", "销价"}),
                 alias(text("条码", w.BarCode), {"条形码"}),
                 alias(text("图释路径", w.ImgURL), {"图释"}),
                 text("备注", w.Comments)};
    // The third text is the reason for a duplicate. Left empty, as for the part name, it switches
    // that test off: two parts may share a name but not a number.
    k.Checks = {{w.NameOf(w.WareName), QStringLiteral("配件名称不能为空"), {}},
                {w.NameOf(w.SerialCode), QStringLiteral("配件编号为空"), QStringLiteral("配件编号重复")}};
    // Makes the collection add a stock and a position column for each store room of the book.
    k.WithStock = true;
    return k;
}

// Customers and providers share the contact and bank columns; they differ in the name, the
// opening amount and whether a picture path comes along.
TImportKind counterpartKind(const Guid &module, const char *item, const char *nameCaption,
                            const char *nameField, const char *amountCaption, const char *amountField,
                            bool withImage)
{
    TImportKind k;
    k.Module = module;
    const QString itemText = QString::fromUtf8(item);
    k.SourceHeader = QStringLiteral("选择%1信息数据源").arg(itemText);
    k.TaskCaption = QStringLiteral("导入%1目录").arg(itemText);
    k.StepText = QStringLiteral("正在导入%1目录...").arg(itemText);
    k.NameField = QString::fromUtf8(nameField);
    k.Columns = {text("编号", "SerialCode"),
                 alias(text(nameCaption, nameField), {"名称"}),
                 text("联系人", "Spokesman_Name"),
                 alias(text("电话", "Phone"), {"联系电话"}),
                 alias(text("地址", "Address"), {"联系地址"}),
                 alias(text("邮编", "ZIP"), {"邮政编码"}),
                 text("传真", "Fax"),
                 alias(text("邮件", "Email"), {"电子邮件", "邮箱"}),
                 money(amountCaption, amountField),
                 alias(text("开户行", "Bankofdeposit"), {"开户银行"}),
                 alias(text("账号", "Acount"), {"帐号", "银行账号"}),
                 text("税号", "TaxCode")};
    // The alias depends on the item text, so it is added here rather than in the list; this relies
    // on the number staying the first column.
    k.Columns[0].Aliases << itemText + QStringLiteral("编号");
    if (withImage)
        k.Columns << text("图释路径", "ImgURL");
    k.Columns << text("备注", "Comments");
    // The reverse of the parts: a counterpart's number must be filled in but may repeat, while its
    // name must be unique.
    k.Checks = {
        {QStringLiteral("SerialCode"), itemText + QStringLiteral("编号为空"), {}},
        {k.NameField, itemText + QStringLiteral("名称不能为空"), itemText + QStringLiteral("名称重复")}};
    return k;
}

// ---- Fields of the records by name ---------------------------------------------------------------

void setField(TDBBaseElement *r, const QString &field, const QVariant &value)
{
    // Comments is a member of the base record and is set directly; other fields go by name through
    // the setter of the record's own type. A record of neither type ignores them.
    if (field == QLatin1String("Comments")) {
        r->Comments = value.toString();
    } else if (auto *m = dynamic_cast<TMasterRecord *>(r)) {
        m->SetValue(field, value);
    } else if (auto *w = dynamic_cast<TWareElement *>(r)) {
        w->SetValueByName(field, value);
    }
}

// Gives the checks the value as the record holds it after loading and filling. An updated row that
// lacks a column is thus judged by its stored value.
QString fieldText(TDBBaseElement *r, const QString &field)
{
    if (auto *m = dynamic_cast<TMasterRecord *>(r))
        return m->Text(field);
    if (auto *w = dynamic_cast<TWareElement *>(r))
        return w->ValueByName(field).toString();
    return {};
}

// The record type decides what is looked up: the name for customers and providers, the number for
// parts. The field is not consulted, so a duplicate reason on another field in a kind's checks
// would test the wrong value. An unknown record type counts as taken and is refused.
bool isTaken(TDBBaseElement *r, const QString &field, const QString &value)
{
    if (auto *m = dynamic_cast<TMasterRecord *>(r))
        return m->IsNameTaken(value);
    if (auto *w = dynamic_cast<TWareElement *>(r))
        return w->IsSerialCodeTaken(value);
    Q_UNUSED(field);
    return true;
}

// Modules other than parts and customers end up as a provider, so a further kind needs its own
// branch here as well as in ImportKindOf.
Ref<TDBBaseElement> newRecordOf(const Guid &module)
{
    if (module == GUID_ModuleWare)
        return Ref<TDBBaseElement>(make<TWareElement>().get());
    if (module == GUID_ModuleCustomer)
        return Ref<TDBBaseElement>(make<TCustomerElement>().get());
    return Ref<TDBBaseElement>(make<TProviderElement>().get());
}

// A cell as text: numbers without a needless ".0" and with every digit they hold (a figure past
// a limit is quoted as it is), texts trimmed.
QString cellText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // The shortest form that reads back as the same number: 12.0 becomes "12" and 0.1 stays "0.1".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString().trimmed();
}

// The longest text that can be a number: longer cells are refused unread.
constexpr qsizetype kNumberChars = 64;

// Money or a quantity from a cell, read as a number typed into a grid cell is (no expressions),
// or why the cell holds none.
TTypedNumber cellNumber(const QVariant &v)
{
    TTypedNumber n;
    // A numeric cell skips the text parser. Infinity and NaN are reported as not a number; a
    // finite figure that Currency cannot hold or the book cannot store is reported as out of
    // range. Value is reset in both cases, so no caller picks up a figure that came with a
    // problem.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        n.Value = std::isfinite(d) ? Currency::tryFromDouble(d) : std::nullopt;
        if (!n.Value || !IsStorable(*n.Value)) {
            n.Value.reset();
            n.Problem = std::isfinite(d) ? TNumberProblem::OutOfRange : TNumberProblem::NotANumber;
        }
        return n;
    }
    const QString whole = v.toString();
    // Measured without the surrounding blanks, so padding alone does not get a short number
    // refused.
    if (QStringView(whole).trimmed().size() > kNumberChars) {
        n.Problem = TNumberProblem::NotANumber;
        return n;
    }
    return ReadTypedNumber(whole, false);
}

// For callers that need the amount but not the reason why there is none.
std::optional<Currency> cellMoney(const QVariant &v)
{
    return cellNumber(v).Value;
}

// A cell as a reason quotes it: its first few dozen characters.
QString quotedCell(const QVariant &v)
{
    return QuotedText(cellText(v));
}

} // namespace

// The kinds are built on the first call and live as long as the program, so the returned pointer
// may be kept. An unknown module gives null, which the caller has to test before building a
// collection.
const TImportKind *ImportKindOf(const Guid &module)
{
    static const TImportKind ware = wareKind();
    static const TImportKind customer = counterpartKind(GUID_ModuleCustomer, "客户", "客户名称",
                                                        "CustomerName", "期初应收", "ReceiveAble", true);
    static const TImportKind provider = counterpartKind(GUID_ModuleProvider, "供货商", "供货商名称",
                                                        "ProviderName", "期初应付", "PayAble", false);
    if (module == GUID_ModuleWare)
        return &ware;
    if (module == GUID_ModuleCustomer)
        return &customer;
    if (module == GUID_ModuleProvider)
        return &provider;
    return nullptr;
}

// ---- TImportCollection ---------------------------------------------------------------------------

TImportCollection::TImportCollection(const TImportKind &kind, ISqlAccountBookElement *book,
                                     const Guid &folder)
    : kind_(kind), book_(book), folder_(folder), columns_(kind.Columns)
{
    // The room columns need a book to list the rooms from; without one the kind's fixed columns
    // are all there is.
    if (!kind.WithStock || !book)
        return;
    Ref<IStoreRoomList> rooms = query<IStoreRoomList>(book->ResolvePath(GUID_ModuleStoreRoom.toString()));
    for (int i = 0; rooms && i < rooms->GetCount(); ++i) {
        Ref<IStoreRoomElement> room;
        if (rooms->GetItem(i, room) != S_OK || !room)
            continue;
        const QString name = room->GetCaption();
        // A room named "A" adds "A库存" and "A仓位". Neither has a field name: the target tells what
        // the cell means and the room's GUID where it belongs, so rooms with equal captions still
        // write to their own room.
        columns_ << TImportColumn{name + QStringLiteral("库存"),
                                  name + QStringLiteral("期初库存"),
                                  {},
                                  TImportTarget::Stock,
                                  room->GetID(),
                                  {}}
                 << TImportColumn{name + QStringLiteral("仓位"),
                                  name + QStringLiteral("仓位"),
                                  {},
                                  TImportTarget::Position,
                                  room->GetID(),
                                  {}};
    }
}

// The result has one entry per import column, holding the index of the sheet column or -1 when
// none fits.
QList<int> TImportCollection::MapByCaption(const QStringList &sheetColumns) const
{
    // Captions first, then the aliases: a sheet column goes to one field only, and to the one it
    // names exactly when it could name two.
    QList<int> map(columns_.size(), -1);
    QSet<int> taken;
    // Claims the first free sheet column with that heading, ignoring case and outer blanks.
    // Claimed columns are passed over, so of two sheet columns with the same heading the second
    // stays free for another field.
    auto take = [&](int i, const QString &name) {
        for (int k = 0; k < sheetColumns.size(); ++k)
            if (!taken.contains(k) && sheetColumns[k].trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                map[i] = k;
                taken.insert(k);
                return true;
            }
        return false;
    };
    // Exact names have to be settled for the whole list before any alias is tried. With the
    // headings "名称" and "配件名称" the part name takes the second; "名称", merely an alias, stays
    // unmapped and is later reported as left out.
    for (int i = 0; i < columns_.size(); ++i)
        take(i, columns_[i].Caption) || take(i, columns_[i].ListCaption);
    for (int i = 0; i < columns_.size(); ++i)
        for (int a = 0; map[i] < 0 && a < columns_[i].Aliases.size(); ++a)
            take(i, columns_[i].Aliases[a]);
    return map;
}

// Gives -1 when the sheet has no such heading, which LoadFromSheet takes as rows without identity.
int TImportCollection::IIDColumnOf(const QStringList &sheetColumns)
{
    for (int i = 0; i < sheetColumns.size(); ++i)
        if (sheetColumns[i].compare(QLatin1String("IID"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Null means the source gave nothing for the column, as opposed to a value. The pointer leads into
// Cells and holds until that list changes.
const QVariant *TImportRow::Cell(int column) const
{
    for (const auto &[c, value] : Cells)
        if (c == column)
            return &value;
    return nullptr;
}

// Empties the sheet while reading it, so the caller cannot load the same sheet twice. The map is
// the one MapByCaption returns, possibly changed since, hence the bounds checks on it below.
void TImportCollection::LoadFromSheet(TSheetData &sheet, const QList<int> &map, int iidColumn)
{
    Clear();
    QSet<int> used(map.begin(), map.end());
    // The headings that neither a field nor the IID uses are kept for the summary. Unmapped fields
    // put -1 into the set, which matches no sheet column.
    for (int k = 0; k < sheet.Columns.size(); ++k)
        if (!used.contains(k) && k != iidColumn)
            leftOut_ << sheet.Columns[k];
    rows_.reserve(sheet.Rows.size());
    for (int k = 0; k < sheet.Rows.size(); ++k) {
        // Moves the record out of the sheet, so its memory is released row by row and a large
        // sheet is not held twice.
        const QVariantList record = std::exchange(sheet.Rows[k], {});
        TImportRow row;
        row.Line = sheet.Lines.value(k, k + 2);
        // An IID that cannot be read leaves the row without one, and it is imported as a new
        // record.
        if (iidColumn >= 0 && iidColumn < record.size())
            if (auto id = Guid::fromString(cellText(record[iidColumn])))
                row.ID = *id;
        for (int i = 0; i < columns_.size(); ++i) {
            const int at = i < map.size() ? map[i] : -1;
            // An empty cell leaves the field as it is.
            if (at >= 0 && at < record.size() && !QStringView(record[at].toString()).trimmed().isEmpty())
                row.Cells.append({i, record[at]});
        }
        row.Cells.squeeze();
        rows_ << std::move(row);
    }
    sheet.Rows.clear();
}

bool TImportCollection::LoadFromXml(const QByteArray &data, QString &error)
{
    Clear();
    // The XML form of a part: attribute -> import column.
    static const QList<std::pair<QString, QString>> attributes{
        {QStringLiteral("SerialCode"), QStringLiteral("SerialCode")},
        {QStringLiteral("FactorySN"), QStringLiteral("FactorySN")},
        {QStringLiteral("WareName"), QStringLiteral("WareName")},
        {QStringLiteral("OtherDeploy"), QStringLiteral("OtherDeploy")},
        {QStringLiteral("ApplyFor"), QStringLiteral("ApplyFor")},
        {QStringLiteral("Manufacturer_Name"), QStringLiteral("Manufacturer_Name")},
        {QStringLiteral("UnitName"), QStringLiteral("UnitName")},
        {QStringLiteral("InPrice"), QStringLiteral("InPrice")},
        {QStringLiteral("OutPrice"), QStringLiteral("OutPrice")},
        {QStringLiteral("BarCode"), QStringLiteral("BarCode")},
        {QStringLiteral("Comments"), QStringLiteral("Comments")}};
    // Rows gather in a local list and are taken over at the end. A document refused halfway leaves
    // the collection empty, since the old rows were cleared at the start.
    QList<TImportRow> rows;
    QXmlStreamReader xml(data);
    int depth = 0;
    bool rooted = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Refusing the DTD keeps entities declared in the document from being expanded into the
        // data.
        if (xml.tokenType() == QXmlStreamReader::DTD ||
            xml.tokenType() == QXmlStreamReader::EntityReference) {
            error = QStringLiteral("配件目录不接受含 DTD 的文档。");
            return false;
        }
        // Depth counts the open elements: the root is 1 and its children are 2. A self-closing
        // child is reported as a start and an end, so the count returns to 1 before the next one.
        if (xml.isEndElement())
            --depth;
        if (!xml.isStartElement())
            continue;
        ++depth;
        rooted = true;
        // Each child of the root is a row, whatever its tag; elements nested deeper are passed
        // over.
        if (depth != 2)
            continue;
        TImportRow row;
        row.Line = int(rows.size()) + 1;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.hasAttribute(QLatin1String("IID"))) {
            const QString text = a.value(QLatin1String("IID")).toString();
            // The attribute holds the GUID without braces, which are added for parsing. Unlike in
            // a sheet, an unreadable IID refuses the whole document.
            auto id = Guid::fromString(QLatin1Char('{') + text + QLatin1Char('}'));
            if (!id) {
                error = QStringLiteral("配件目录中的识别码(IID)无效：%1").arg(text);
                return false;
            }
            row.ID = *id;
        }
        for (const auto &[attribute, field] : attributes) {
            if (!a.hasAttribute(attribute))
                continue;
            // The field name finds the import column. An attribute whose field the kind lacks is
            // dropped, and an empty one leaves the field as it is.
            for (int i = 0; i < columns_.size(); ++i)
                if (columns_[i].Field == field && !a.value(attribute).isEmpty())
                    row.Cells.append({i, a.value(attribute).toString()});
        }
        rows << row;
    }
    // Text that breaks off in the middle is caught here, after the loop, so the rows read up to
    // that point are discarded too.
    if (xml.hasError() || !rooted) {
        error = QStringLiteral("配件目录不是有效的 XML 文档：%1").arg(xml.errorString());
        return false;
    }
    rows_ = rows;
    return true;
}

// Reads the raw cell without building a record, which keeps it cheap enough for the progress line.
// A row without a name gives an empty text.
QString TImportCollection::Caption(int row) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].Field == kind_.NameField)
            if (const QVariant *v = rows_[row].Cell(i))
                return cellText(*v);
    return {};
}

QVariant TImportCollection::DisplayValue(int row, int column) const
{
    const QVariant *v = rows_[row].Cell(column);
    if (!v)
        return {};
    const TImportTarget t = columns_[column].Target;
    // Amounts appear as they would be stored; one that cannot be read is shown as typed, so the
    // user can recognise the cell that the reason quotes.
    if (t == TImportTarget::Money || t == TImportTarget::Stock) {
        auto m = cellMoney(*v);
        return m ? QVariant(m->toString()) : QVariant(cellText(*v));
    }
    return cellText(*v);
}

// Works on a fresh record each time and writes nothing to the book. The cells are laid over the
// stored values when the IID is known, and problems with single values go into reasons without
// ending the work, so one pass finds them all.
Ref<TDBBaseElement> TImportCollection::BuildRecord(int index, bool &existing, QStringList &reasons)
{
    const TImportRow &row = rows_[index];
    existing = false;
    Ref<TDBBaseElement> r = newRecordOf(kind_.Module);
    r->SetAccountBook(book_.get());
    if (!row.ID.isNull()) {
        r->SetID(row.ID);
        // The load decides between update and insert. After a failed load the record is replaced,
        // so nothing from the attempt remains in the new one.
        existing = r->SqlOp()->Load() == S_OK;
        if (!existing) {
            // Not stored: a new record with that GUID.
            r = newRecordOf(kind_.Module);
            r->SetAccountBook(book_.get());
            r->SetID(row.ID);
        }
    }
    // An updated record stays in the folder where it is; the target folder applies to new ones.
    if (!existing)
        r->PathIID = folder_;
    auto *ware = dynamic_cast<TWareElement *>(r.get());
    for (const auto &[i, v] : row.Cells) {
        const TImportColumn &c = columns_[i];
        switch (c.Target) {
        case TImportTarget::Text:
            setField(r.get(), c.Field, cellText(v));
            break;
        case TImportTarget::Money:
        // Money is set on the record, while a stock quantity is merely tested here and written
        // later by insertStatements. A bad quantity therefore refuses the row in the preview
        // already, and for an update as well, although an update writes no stock.
        case TImportTarget::Stock:
            // A number cell found empty by the parser is no fault and leaves the field alone.
            if (const TTypedNumber n = cellNumber(v); n.ok()) {
                if (c.Target == TImportTarget::Money)
                    setField(r.get(), c.Field, QVariant::fromValue(*n.Value));
            } else if (n.Problem != TNumberProblem::Empty) {
                // Named as any other bad cell: the column, what is wrong, the text.
                reasons << Format(QStringLiteral("%s%s(%s)"),
                                  {c.Caption, NumberProblemText(n.Problem), quotedCell(v)});
            }
            break;
        // Positions are given to new parts only, so an import does not move the stock places of an
        // existing one.
        case TImportTarget::Position:
            if (ware && !existing)
                ware->SetStockPosition(c.Room, cellText(v));
            break;
        }
    }
    // A text or an amount that cannot be stored as it stands refuses the row: nothing is cut or
    // changed without a word.
    if (auto *m = dynamic_cast<TMasterRecord *>(r.get()))
        reasons << m->UnstorableFields();
    else if (ware)
        reasons << ware->UnstorableFields();
    return r;
}

QStringList TImportCollection::check(TDBBaseElement *record, const QStringList &valueReasons,
                                     const QSet<QString> *pendingValues)
{
    // The unit separator between field and value keeps the key unambiguous; SaveAll builds its
    // keys the same way and both must change together. The pending set is asked before isTaken,
    // which knows nothing of rows still waiting to be written. The preview passes no set, so two
    // equal numbers within one sheet show up when saving, not before.
    QStringList reasons;
    for (const TImportCheck &c : kind_.Checks) {
        const QString value = fieldText(record, c.Field).trimmed();
        if (value.isEmpty())
            reasons << c.EmptyReason;
        else if (!c.TakenReason.isEmpty() &&
                 ((pendingValues && pendingValues->contains(c.Field + QChar(0x1f) + value)) ||
                  isTaken(record, c.Field, value)))
            reasons << c.TakenReason;
    }
    return reasons + valueReasons;
}

QStringList TImportCollection::Reasons(int row)
{
    // Building and checking a record can query the book, so the result is kept per row. SaveAll
    // drops these results, because what it writes can change them.
    if (auto it = reasons_.constFind(row); it != reasons_.constEnd())
        return *it;
    bool existing = false;
    QStringList valueReasons;
    Ref<TDBBaseElement> r = BuildRecord(row, existing, valueReasons);
    const QStringList reasons = check(r.get(), valueReasons);
    reasons_.insert(row, reasons);
    return reasons;
}

QList<TBoundStatement> TImportCollection::insertStatements(int index, TDBBaseElement *record)
{
    // An empty list tells the caller that the row cannot be written.
    if (!book_ || !book_->GetSqlDataConn())
        return {};
    // The GUID must be fixed before the statements are made, as the insert, the positions and the
    // stock rows refer to the part by it.
    if (record->GetID().isNull())
        record->SetID(Guid::create());
    record->BeforeSave();
    // Values are bound, never written into the texts: every row runs the same few statements,
    // compiled once for the whole import.
    QList<TBoundStatement> statements{record->GetInsertSQL()};
    auto *ware = dynamic_cast<TWareElement *>(record);
    if (!ware)
        return statements;
    const QVariant id = QVariant::fromValue(ware->GetID());
    // Follows the insert in the list, since the update needs the row to exist.
    if (const QString positions = ware->Value(WareColumns().StockPostionXml); !positions.isEmpty())
        statements.append(
            {QStringLiteral("update EWare set StockPostionXml=$2 where IID=$1;"), {id, positions}});
    // Opening stock: one receipt row per room with a quantity, at the business date.
    const TImportRow &row = rows_[index];
    const QVariant from = QVariant::fromValue(GUID_InitStockComeFrom);
    const QVariant date = QVariant::fromValue(book_->GetBusinessDate());
    const QString note = QStringLiteral("批量导入生成期初库存");
    for (const auto &[i, value] : row.Cells) {
        if (columns_[i].Target != TImportTarget::Stock)
            continue;
        // Zero makes no receipt row. An unreadable amount does not get this far, because
        // BuildRecord has already refused its row.
        const auto amount = cellMoney(value);
        if (!amount || amount->raw() == 0)
            continue;
        statements.append(
            {QStringLiteral(
                 "insert into "
                 "RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate,Comments) "
                 "values ($1,$2,$3,$4,$5,$6,$7,$8,$9);"),
             {QVariant::fromValue(Guid::create()), from, id, QVariant::fromValue(*amount),
              QVariant::fromValue(ware->GetInStandPrice()), QVariant::fromValue(columns_[i].Room),
              QVariant::fromValue(GUID_NULL), date, note}});
    }
    return statements;
}

// Each row ends up saved, updated or skipped with a reason, unless the import stops or is
// cancelled before it.
TImportCollection::Outcome TImportCollection::SaveAll(IProgressTaskCallback *progress)
{
    Outcome out;
    out.LeftOut = leftOut_;
    reasons_.clear();
    Ref<ISqlDataConn> conn = book_ ? book_->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (progress)
        progress->BeginTask(kind_.TaskCaption);
    // New records are written a few hundred to a transaction: one commit per row would spend
    // the import on the disk's syncs. Each row stays whole: when a group fails, its rows are
    // written again one by one, and only the failing row is skipped.
    struct Pending
    {
        int Row;
        Guid ID;
        QList<TBoundStatement> Statements;
    };
    // With 450 new rows and no updates between them, two groups of 200 are written on the way and
    // the last 50 by the flush after the loop.
    constexpr int kRowsPerGroup = 200;
    // A full disk fails every row after it: the import stops at the first such failure.
    auto saveFailed = [&] {
        // Reads the last database error, so the error is cleared before each attempt; otherwise an
        // older failure would be reported for this row, or a past full disk would stop the import.
        const TDbErrorKind kind = LastDbError().kind;
        if (kind == TDbErrorKind::DiskFull && out.Stopped.isEmpty()) {
            // (The file book's interface shares its GUID with the product's: not asked by it.)
            auto *file = dynamic_cast<TFileAccountBookElement *>(book_.get());
            out.Stopped = file ? DiskFullText(file->DataFile()) : DbErrorReason(kind);
        }
        return kind == TDbErrorKind::None ? QStringLiteral("保存失败")
                                          : QStringLiteral("保存失败:") + DbErrorReason(kind);
    };
    QList<Pending> pending;
    QSet<QString> pendingValues; // the unique values of the rows not written yet
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        QList<TBoundStatement> all;
        for (const Pending &p : pending)
            all += p.Statements;
        ClearLastDbError();
        // The whole group is tried first. If it goes through, the loop below just counts its rows;
        // if not, each row runs its own statements, so one bad row in 200 costs a second pass but
        // not the other 199.
        const bool together = conn && conn->ExecuteBound(all) == S_OK;
        for (const Pending &p : pending) {
            // After a full disk the remaining rows of the group are not tried again.
            if (!out.Stopped.isEmpty())
                break;
            ClearLastDbError();
            if (together || (conn && conn->ExecuteBound(p.Statements) == S_OK)) {
                ++out.Saved;
                out.Stored << p.ID;
            } else {
                out.Skipped.append({rows_[p.Row].Line, saveFailed()});
            }
        }
        // Once written, the values are found by isTaken in the book; those of failed rows must be
        // free again for later rows.
        pending.clear();
        pendingValues.clear();
    };
    TProgressThrottle throttle(progress);
    const int n = int(rows_.size());
    // The rows are saved in steps: between two, the window's event loop takes a turn (its stop
    // button among it) while no statement of the import is inside the book.
    ForEachInSteps(progress, n, [&](int i) {
        bool existing = false;
        QStringList reasons;
        Ref<TDBBaseElement> r = BuildRecord(i, existing, reasons);
        IInterface *self = static_cast<IViewElement *>(r.get());
        // Without the edit right the other checks are left out, as the row is refused anyway. New
        // records do not pass through this test.
        if (existing && !UserHoldsActionRight(self, r->GetActionRightBit(eaEdit)))
            reasons.prepend(QStringLiteral("没有编辑权限,不能更新已有的记录"));
        else
            reasons = check(r.get(), reasons, &pendingValues);
        if (reasons.isEmpty() && existing) {
            // An update is checked against what is stored: the rows before it are written first.
            flush();
            // The check before the flush saw the waiting rows as pending; this one sees what
            // became of them in the book. The value reasons need no second look, since an earlier
            // one would have kept the row out of this branch.
            reasons = check(r.get(), {});
            ClearLastDbError();
            // The flush may itself have hit a full disk; the update is then not attempted and gets
            // no reason of its own.
            if (reasons.isEmpty() && out.Stopped.isEmpty() && r->SqlOp()->Save() == S_OK) {
                ++out.Updated;
                out.Stored << r->GetID();
            } else if (reasons.isEmpty() && out.Stopped.isEmpty()) {
                reasons << saveFailed();
            }
        } else if (reasons.isEmpty()) {
            const QList<TBoundStatement> statements = insertStatements(i, r.get());
            if (statements.isEmpty()) {
                reasons << QStringLiteral("保存失败");
            } else {
                // The row waits for its group and is counted in flush, not here. Its unique values
                // are noted at once: of two new parts numbered "A1" in one group, the second is
                // refused although the book does not hold the first yet.
                pending.append({i, r->GetID(), statements});
                for (const TImportCheck &c : kind_.Checks)
                    if (!c.TakenReason.isEmpty())
                        pendingValues.insert(c.Field + QChar(0x1f) + fieldText(r.get(), c.Field).trimmed());
            }
        }
        if (!reasons.isEmpty())
            out.Skipped.append({rows_[i].Line, reasons.join(QStringLiteral(","))});
        if (pending.size() >= kRowsPerGroup)
            flush();
        if (progress && throttle.Due())
            progress->SetProgress(i + 1, n, kind_.StepText + Caption(i));
        if (!out.Stopped.isEmpty())
            return false;
        // A cancel during the last row is ignored, as nothing is left to cancel.
        if (progress && progress->IsCancelled() && i + 1 < n) {
            out.Cancelled = true;
            return false;
        }
        return true;
    });
    // Writes the last, incomplete group. After a cancel it also saves the rows already accepted,
    // so they count among the saved ones in the summary.
    flush();
    std::stable_sort(out.Skipped.begin(), out.Skipped.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    if (progress)
        progress->EndTask();
    return out;
}

// The three counts are given in each case; a stop or a cancel puts a sentence in front. Saved and
// updated records are added up there, as both remain in the book.
QString TImportCollection::Summary(const Outcome &o)
{
    QString text;
    if (!o.Stopped.isEmpty())
        text =
            o.Stopped + Format(QStringLiteral("\r\n导入已停止,已保存的 %d 条记录保留,其余的行没有导入。\r\n"),
                               {o.Saved + o.Updated});
    else if (o.Cancelled)
        text = Format(QStringLiteral("导入已取消，已保存的 %d 条记录保留。\r\n"), {o.Saved + o.Updated});
    text += Format(QStringLiteral("新增 %d 条，更新 %d 条，跳过 %d 条。"),
                   {o.Saved, o.Updated, int(o.Skipped.size())});
    constexpr int kShown = 30;
    for (int i = 0; i < o.Skipped.size() && i < kShown; ++i)
        text += Format(QStringLiteral("\r\n第 %d 行：%s"), {o.Skipped[i].first, o.Skipped[i].second});
    // With 42 skipped rows, 30 are listed and this line reports the other 12.
    if (o.Skipped.size() > kShown)
        text += Format(QStringLiteral("\r\n……另有 %d 行被跳过。"), {int(o.Skipped.size()) - kShown});
    if (!o.LeftOut.isEmpty()) {
        // Every column left out is named, so that no price or quantity goes missing unseen.
        QStringList names;
        // A heading over 30 characters is cut, so a long text in the heading row does not swamp
        // the message.
        for (const QString &name : o.LeftOut)
            names << (name.size() > 30 ? name.left(30) + QStringLiteral("…") : name);
        text += Format(QStringLiteral("\r\n以下 %d 列没有对应的字段，未导入：%s"),
                       {int(names.size()), names.join(QStringLiteral("、"))});
    }
    return text;
}

// ---- The parts-catalogue server -------------------------------------------------------------------

HResult FetchCatalogue(const QString &server, const Guid &folder, const TCatalogueLimits &limits,
                       IProgressTaskCallback *progress, QByteArray &body, QString &error)
{
    // S_OK leaves the document in body. S_FALSE means no answer in time, a cancel or no
    // connection; E_FAIL a wrong address, too large a document or an error status. On failure body
    // is empty and error holds the text for the user.
    body.clear();
    error.clear();
    const QUrl url(Format(QStringLiteral("%s/WareList/WareList.Xml"), {server.trimmed()}));
    const QString scheme = url.scheme().toLower();
    // Other schemes are refused before a request is made; a missing host catches addresses typed
    // without one.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        error = QStringLiteral("配件目录服务器的地址必须以 http:// 或 https:// 开头。");
        return E_FAIL;
    }
    // The request runs on a thread of its own: this thread runs nothing else while it waits.
    bool tooLarge = false, stopped = false;
    int status = 0;
    QNetworkReply::NetworkError failure = QNetworkReply::NoError;
    QElapsedTimer clock;
    clock.start();
    if (progress)
        progress->BeginTask(QStringLiteral("远程数据"));
    RunRequestApart(
        [&](QNetworkAccessManager &nam) {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QStringLiteral("application/x-www-form-urlencoded"));
            // A redirect is not followed: its 3xx status falls through to the error for statuses
            // outside 200 to 299.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply *reply =
                nam.post(request, QStringLiteral("PathIID=%1").arg(UrlEncode(folder.toString())).toUtf8());
            // The declared length ends an oversized download at its first data; the size received
            // so far covers a server that declares none or too little.
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
                body += reply->readAll();
                const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                if (body.size() > limits.MaxBytes || declared > limits.MaxBytes) {
                    tooLarge = true;
                    reply->abort();
                }
            });
            return reply;
        },
        [&](QNetworkReply *reply) {
            // Picks up what arrived after the last readyRead. After an abort the rest is of no
            // use.
            if (!tooLarge)
                body += reply->readAll();
            status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            failure = reply->error();
        },
        50,
        [&] {
            if (progress)
                progress->Step(QStringLiteral("下载中...%1秒").arg(clock.elapsed() / 1000));
            // The time limit and the user's cancel share one flag, and with it the same message
            // below.
            stopped = clock.elapsed() > limits.TimeLimitMs || (progress && progress->IsCancelled());
            return !stopped;
        });
    if (progress)
        progress->EndTask();
    // Tested first, because the abort also leaves a network error that would otherwise be taken
    // for a failed connection.
    if (tooLarge) {
        body.clear();
        error =
            Format(QStringLiteral("配件目录超过 %d MB，未被接收。"), {int(limits.MaxBytes / (1024 * 1024))});
        return E_FAIL;
    }
    // An answer such as 404 sets a network error too. Asking for status 0 as well limits this
    // branch to requests that got no HTTP answer, and the 404 is reported with its number below.
    if (stopped || (status == 0 && failure != QNetworkReply::NoError)) {
        body.clear();
        error = stopped ? QStringLiteral("配件目录服务器没有及时应答。")
                        : QStringLiteral("无法连接配件目录服务器：%1").arg(url.host());
        return S_FALSE;
    }
    if (status < 200 || status > 299) {
        body.clear();
        error = Format(QStringLiteral("配件目录服务器应答错误(%d)。"), {status});
        return E_FAIL;
    }
    return S_OK;
}

} // namespace zq
