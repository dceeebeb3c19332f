#pragma once
// The band a book prints at the foot of a page: the book says what it holds, the page surface
// draws it, so the books draw nothing themselves.
#include <QRect>
#include <QString>

#include "Interface.h"

namespace zq {

struct TPrintFootBand
{
    bool HasCompany = false; // false: the rule only
    QString Address;         // left of the first line
    QString Contact;         // right of the first line; may be empty
    QString BankLine;        // left of the second line
    QString Printed;         // right of the second line
};

// A page paper that draws the foot band (the print preview's).
struct IFootBandPaper : IInterface
{
    ZQ_IID(IInterface, "{5B0D8E3A-6C1F-4E27-9A44-2F7C3D91B6E5}")
    // A rule on top of rectMM, and with the own company its two lines below it.
    virtual void DrawFootBand(const TPrintFootBand &band, const QRect &rectMM) = 0;
};

} // namespace zq
