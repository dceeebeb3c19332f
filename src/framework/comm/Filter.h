#pragma once
#include <QString>
#include <QVariant>

namespace zq {

// Kinds of a list-view filter condition.
enum TFilterKind : int {
    fkEqual = 0,
    fkContains = 1,
    fkGreater = 2,
    fkLess = 3,
    fkNotEqual = 4,
    fkNotContains = 5,
    fkBetween = 6,
    fkContainsOrInitials = 7,
};

// One filter condition on a display column of the list view. The value of kinds 1 and 7 may be
// a QVariantList: any one element that matches is enough.
struct TFilterListItem
{
    int Column = 0;
    QVariant Value;
    QVariant Low;
    QVariant High;
    int Kind = fkEqual;
};

// True when the cell value passes the condition; an error while comparing counts as no match.
bool MatchFilterItem(const QVariant &cell, const TFilterListItem &item);

// 0 equal, 1 a less than b, 2 a greater than b, 3 not comparable. Two texts that both read as
// numbers compare as numbers; other values by their types; failing that, their texts
// compare without regard to case.
int CompareFilterValues(const QVariant &a, const QVariant &b);

// True when every character but the last can begin a pinyin syllable (a-h, j-t, w-z):
// the typed text may be a run of pinyin initials. The empty text is true.
bool IsPinyinInitialsText(const QString &text);

} // namespace zq
