#pragma once
// The header columns of a document kind, declared once: the table column, the member it reads and
// writes, how a text is cut and which statements write it. The select list, SetFieldValue and the
// insert and update statements of every kind are derived from its table (TKindVoucher), so that a
// column is one line of its kind's table and the four can never disagree on its place.
#include <functional>
#include <type_traits>

#include <QList>
#include <QString>
#include <QStringList>

#include "framework/comm/Currency.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/Guid.h"

namespace zq {

class TKindVoucher;
class TVoucher;

enum class TDocColumnType {
    ID,      // the document's identity; the key of every statement
    Guid,    // a GUID, bound as its braced text
    Text,    // a text, bound as it is (an empty text as '', never NULL)
    Lines,   // a line-set text: long lists read it later, statements read it first
    Integer, // a number, bound as it is
    Money,   // an amount, bound as a Currency (the engine's number)
    Date,    // a date and time, bound as a TDateTime in the dialect's form
    Boolean, // bound as a bool (the dialect's true: -1 in a file book), read as any non-zero number
};

struct TDocColumn
{
    QString Name; // table column
    TDocColumnType Type = TDocColumnType::Text;
    // The member the column reads and writes, of the type its Type names (QString for Text and
    // Lines, Guid, int, Currency, TDateTime, bool); null for the identity.
    std::function<void *(TKindVoucher *)> Field;
    int Cut = 0;     // characters a save keeps of the text (BeforeSave); 0 none
    int ReadCut = 0; // GBK bytes kept of a text when it is read; 0 none
    bool Selected = true;
    bool Inserted = true;
    bool Updated = true;
    bool Now = false; // the update writes the database's time instead of the member

    // ---- One line a column ----------------------------------------------------------------------
    // The type follows the member's: QString Text, Guid, int Integer, Currency Money, TDateTime
    // Date, bool Boolean.
    template <class D, class F> static TDocColumn Of(const QString &name, F D::*member)
    {
        return make(name, typeOf<F>(), member);
    }
    // A line-set text.
    template <class D> static TDocColumn LinesOf(const QString &name, QString D::*member)
    {
        return make(name, TDocColumnType::Lines, member);
    }
    TDocColumn &CutTo(int characters)
    {
        Cut = characters;
        return *this;
    }
    TDocColumn &CutReadTo(int gbkBytes)
    {
        ReadCut = gbkBytes;
        return *this;
    }
    TDocColumn &NotSelected()
    {
        Selected = false;
        return *this;
    }
    TDocColumn &NotInserted()
    {
        Inserted = false;
        return *this;
    }
    TDocColumn &NotUpdated()
    {
        Updated = false;
        return *this;
    }

private:
    template <class F> static constexpr TDocColumnType typeOf()
    {
        if constexpr (std::is_same_v<F, QString>)
            return TDocColumnType::Text;
        else if constexpr (std::is_same_v<F, Guid>)
            return TDocColumnType::Guid;
        else if constexpr (std::is_same_v<F, int>)
            return TDocColumnType::Integer;
        else if constexpr (std::is_same_v<F, Currency>)
            return TDocColumnType::Money;
        else if constexpr (std::is_same_v<F, TDateTime>)
            return TDocColumnType::Date;
        else {
            static_assert(std::is_same_v<F, bool>,
                          "a document column is a text, GUID, number, amount, date or flag");
            return TDocColumnType::Boolean;
        }
    }
    template <class D, class F> static TDocColumn make(const QString &name, TDocColumnType type, F D::*member)
    {
        TDocColumn c;
        c.Name = name;
        c.Type = type;
        c.Field = [member](TKindVoucher *d) -> void * { return &(static_cast<D *>(d)->*member); };
        return c;
    }
};

// The columns of a kind's table: the seven every document has first (IID, Status, Comments, SN,
// VrDate, EstablishTime, ModifiedTime, in the order of every select list), then the kind's own.
class TDocColumns
{
public:
    static constexpr int kHeaderCount = 7;
    // The seven with what most kinds write: an insert IID, Comments, SN, VrDate and Status, an
    // update the same but the identity, and ModifiedTime with the database's time.
    TDocColumns();

    TDocColumns &operator<<(const TDocColumn &column)
    {
        columns_ << column;
        return *this;
    }
    // A column by its name, to change what a kind writes of it.
    TDocColumn &Column(const QString &name);
    const QList<TDocColumn> &All() const { return columns_; }
    // The column of SetFieldValue's position (the place in the select list); null past the end.
    const TDocColumn *Selected(int position) const;
    // "IID,Status,...": the select list of the kind's loads and lists.
    QString SelectList() const;

private:
    QList<TDocColumn> columns_;
};

} // namespace zq
