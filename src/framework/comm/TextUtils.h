#pragma once
#include <array>
#include <cstdint>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "Currency.h"
#include "Guid.h"
#include "Interface.h"

namespace zq {

// The text in the GBK code page, the byte form that hashes, URL encoding and byte cuts work on.
QByteArray ToGbk(const QString &text);
// The first character (a whole code point) of text that GBK has no bytes for, and that ToGbk
// would turn into "?"; empty when GBK carries the whole text.
QString FirstCharOutsideGbk(const QString &text);

// Why a text cannot be stored as it stands, naming its field: a NUL character (no engine keeps
// it), half of a surrogate pair (no character at all; an engine would store another one), or
// more than limit characters ("配件名称超过 50 个字符(有 60 个)"; limit 0: none). Empty when
// it can be stored.
QString UnstorableText(const QString &caption, const QString &text, int limit = 0);
// As UnstorableText, the limit counted in GBK bytes (maxBytes 0: none):
// "库房名称超过 50 个字节(有 60 个字节,一个汉字占两个)".
QString UnstorableGbkText(const QString &caption, const QString &text, int maxBytes);
// S_OK when reasons is empty; otherwise tells the user that what (a caption with the record's name,
// shown through ShownName) was not saved and why, and answers E_FAIL.
HResult RefuseUnstorable(const QString &what, const QStringList &reasons);
// A name as a message shows it: a NUL (which would cut the message) and halves of surrogate pairs
// become the replacement character.
QString ShownName(const QString &text);

// Amount in Chinese capitals for printed documents ("壹拾万零伍佰元整"), rounded to whole fen.
QString AmountToChineseUpper(Currency amount);
// Short money text: whole amounts of 10000 or more as "1.2345万", others as ",0.##".
QString FormatAmountInWan(Currency amount);
// Money rounded half away from zero to `decimals` places (0 to 4).
Currency RoundCurrency(int decimals, Currency amount);
// "12.30%" for 0.1234: the percentage rounded to one decimal (ties to even), shown with two.
QString FormatPercent(double fraction);
// Amount times percent/100 plus the addend; with wholeUnits both parts are first cut down to
// whole yuan. Without it the sum is rounded to the ten-thousandth, ties to even.
Currency AddPercentage(int percent, bool wholeUnits, Currency amount, Currency addend);
// The whole percentage that discounted is of total, in exact arithmetic: the percentage whose
// AddPercentage of total gives discounted when there is one, else the one below. 100 when the
// total is not positive.
int PercentageOf(Currency discounted, Currency total);

// Change tag of a stored text, computed on its GBK bytes ("abc" gives 0x9C00F6C6).
int32_t HashString(const QString &text);
// Form encoding of the GBK bytes: blank as "+", ASCII letters and digits kept, every other
// byte as "%XX".
QString UrlEncode(const QString &text);

// Decimal text padded with leading zeros to the width ("%.*d").
QString FormatZeroPadded(int64_t value, int width);
// The entries that are not blank, each unchanged, joined with CRLF.
QString JoinNonBlankLines(const QStringList &lines);
// The largest element; 0 for an empty list.
int MaxIntValue(const QList<int> &values);

// A braced GUID text ("{xxxxxxxx-xxxx-...}", either case).
bool TryStringToGUID(const QString &text, Guid &out);
void NewGUID(Guid &out);
inline bool IsNullGUID(const Guid &g)
{
    return g.isNull();
}

template <class I, class J> void AssignIntf(const Ref<J> &source, Ref<I> &target)
{
    target = query<I>(source);
}
inline void AssignString(const QString &text, QString &target)
{
    target = text;
}

// Prefix followed by today's date as "%d-%d-%d" without leading zeros ("bj2024-3-5").
QString AppendTodayDate(const QString &prefix);

// Four 32-bit words as lower-case hexadecimal without leading zeros, joined by "-".
QString FourWordsToHex(const std::array<uint32_t, 4> &words);
// The 16 bytes of a GUID read as four little-endian words.
QString FourWordsToHex(const Guid &g);

// What a progress display shows: the task path ("A\B"), then "\ " and the step's text
// ("A\B\ T"); the path alone when there is no text, the text alone when there is no path.
QString ProgressLabel(const QString &taskPath, const QString &text);

} // namespace zq
