#pragma once
#include <QByteArray>
#include <QString>

namespace zq {

// Pinyin initials of a text, so that 配件 is found by typing "pj". Works on GBK bytes:
// single-byte characters are kept as they are, first-level GB2312 characters get their initial
// from the code ranges (ordered by pronunciation), second-level ones from a per-character table;
// full-width symbols and GBK extension characters add nothing.
class TGb2312Py
{
public:
    static QByteArray Convert(const QByteArray &gbk);
    // The same for a Unicode text: encoded to GBK first; characters outside GBK add nothing.
    static QString Convert(const QString &text);

    // Initial of one two-byte GB2312 code (first byte * 256 + second byte), or 0 when it has none.
    static char InitialOf(int code);
};

// How texts are ordered in sorts and filters: ASCII letters without regard to case, Chinese
// characters in the order of the GBK code, which for first-level characters is pinyin order
// (阿里, 北京, 上海, 重庆). The key compares byte-wise as the texts compare.
QByteArray TextSortKey(const QString &text);
// Negative, 0 or positive as a sorts before, with or after b.
int CompareText(const QString &a, const QString &b);

} // namespace zq
