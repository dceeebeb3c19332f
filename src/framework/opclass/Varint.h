#pragma once
// Unsigned numbers in sevens of bits, low first, the top bit of a byte telling that more follow:
// a byte for a number under 128. The packed rows of the long lists keep their lengths so.
#include <QtGlobal>

namespace zq {

// out: anything with push_back(char).
template <class Out> void putVarint(Out &out, quint64 v)
{
    while (v >= 0x80) {
        out.push_back(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

inline qsizetype varintSize(quint64 v)
{
    qsizetype n = 1;
    for (; v >= 0x80; v >>= 7)
        ++n;
    return n;
}

// Reads a number at p and moves p past it.
inline quint64 getVarint(const char *&p)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const auto b = quint8(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

} // namespace zq
