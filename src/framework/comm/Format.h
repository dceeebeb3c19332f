#pragma once
#include <initializer_list>

#include <QString>
#include <QVariant>
#include <QVariantList>

#include "Currency.h"
#include "DateTime.h"

namespace zq {

// Positional formatting in the classic style, so message and SQL texts can be written as they stand:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// types (either case): d u x e f g n m s, and "%%". An index ("%1:s") sets the argument
// counter; later unindexed specs continue after it. "*" takes a width, precision or index
// from the next argument. %x is upper-case hexadecimal; %m is money with thousands
// separators and two decimals; %n a number with thousands separators; %f fixed (2 decimals
// by default); %e scientific (15 digits by default); %g the shortest general form.
// "." and "," are the decimal and thousands separators whatever the locale.
// An argument that does not suit its spec is written as its own text and a missing
// argument as nothing; *ok (when given) is then set to false.
QString Format(const QString &format, const QVariantList &args, bool *ok = nullptr);
inline QString Format(const QString &format, std::initializer_list<QVariant> args, bool *ok = nullptr)
{
    return Format(format, QVariantList(args), ok);
}

// Picture formatting of numbers: sections "positive;negative;zero", placeholders "0" (digit
// always shown) and "#" (digit when significant), "." the decimal point, "," anywhere for
// thousands separators, quoted texts and every other character copied. Values are taken to
// 15 significant digits and rounded half away from zero at the last shown decimal.
QString FormatFloat(const QString &format, double value);
// As FormatFloat on the exact decimal value of the money.
QString FormatCurr(const QString &format, Currency value);

// Shortest text of a number with up to 15 significant digits ("42", "0.1", "1E20").
QString FloatToStr(double value);
// Exact decimal text of money ("12.5").
inline QString CurrToStr(Currency value)
{
    return value.toString();
}

// Reads a plain number: optional blanks around, sign, digits with one optional ".", optional
// exponent. No thousands separators, no hexadecimal, no "inf"/"nan".
bool TryStrToFloat(const QString &text, double &value);

// The text of a date as every list cell and printout shows it: "yyyy-MM-dd", with the time when
// there is one; an empty date (never set) gives the empty text.
QString DateTimeToStr(const TDateTime &t);
// The text of a variant value: Null/Empty give the empty text, numbers their shortest text,
// money its exact decimal text, booleans "True"/"False", dates as DateTimeToStr.
QString VarToStr(const QVariant &v);

// True when the variant holds a number (integer, floating point or money), not text.
bool VarIsNumeric(const QVariant &v);
// The number a numeric variant holds (money as its double value).
double VarToDouble(const QVariant &v);

} // namespace zq
