#include "BarCode.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <string_view>

namespace zq {

namespace {

// The seven modules of each digit in the codes L (left, odd parity), G (left, even parity) and
// R (right); R is L inverted and G is R reversed.
const char *const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which left digits take G, by the first digit ('1' = G).
const char *const kParity[10] = {"000000", "001011", "001101", "001110", "010011",
                                 "011001", "011100", "010110", "010101", "011010"};
constexpr int kQuietLeft = 11;
constexpr int kQuietRight = 7;
constexpr int kModules = 95;

QString rCode(int digit)
{
    QString r;
    for (const char c : std::string_view(kL[digit]))
        r += c == '0' ? u'1' : u'0';
    return r;
}

QString gCode(int digit)
{
    QString g = rCode(digit);
    std::reverse(g.begin(), g.end());
    return g;
}

// The bar pattern, one character per module ('1' a bar, '0' a space), guards included and
// quiet zones left out; empty when code is no EAN-13.
QString ean13Modules(const QString &code)
{
    if (!IsEan13(code))
        return {};
    auto digit = [&](int i) { return code.at(i).unicode() - u'0'; };
    const char *parity = kParity[digit(0)];
    QString m = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i)
        m += parity[i - 1] == '1' ? gCode(digit(i)) : QString::fromLatin1(kL[digit(i)]);
    m += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        m += rCode(digit(i));
    m += QStringLiteral("101");
    return m;
}

} // namespace

bool IsEan13(const QString &code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const QChar c = code.at(i);
        if (c < u'0' || c > u'9')
            return false;
        if (i < 12)
            sum += (c.unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    }
    return (10 - sum % 10) % 10 == code.at(12).unicode() - u'0';
}

QUrl BarCodeUrl(const QString &code)
{
    return QUrl(QStringLiteral("barcode:") + code);
}

bool IsBarCodeUrl(const QUrl &url)
{
    return url.scheme() == QLatin1String("barcode");
}

QImage DrawEan13(const QString &code, int moduleWidth)
{
    const QString modules = ean13Modules(code);
    if (modules.isEmpty() || moduleWidth < 1)
        return {};
    const int w = moduleWidth;
    const int barHeight = 30 * w;
    const int textHeight = 6 * w;
    QImage image((kQuietLeft + kModules + kQuietRight) * w, barHeight + textHeight + 2 * w,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The guards run into the digits' line, as printed codes show them.
    for (int i = 0; i < kModules; ++i) {
        if (modules.at(i) != u'1')
            continue;
        const bool guard = i < 3 || (i >= 45 && i < 50) || i >= 92;
        p.fillRect((kQuietLeft + i) * w, w, w, barHeight + (guard ? textHeight / 2 : 0), Qt::black);
    }
    QFont font;
    font.setPixelSize(textHeight);
    p.setFont(font);
    p.setPen(Qt::black);
    const int textTop = barHeight + w;
    p.drawText(QRect(0, textTop, kQuietLeft * w, textHeight + w), Qt::AlignCenter, code.left(1));
    p.drawText(QRect((kQuietLeft + 3) * w, textTop, 42 * w, textHeight + w), Qt::AlignCenter, code.mid(1, 6));
    p.drawText(QRect((kQuietLeft + 50) * w, textTop, 42 * w, textHeight + w), Qt::AlignCenter,
               code.mid(7, 6));
    return image;
}

} // namespace zq
