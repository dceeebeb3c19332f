/*
 * Keeps the granted actions of one right in the bits of mask_ and presents them as a row of check
 * boxes: column 0 stands for the whole right, column c for bit c - 1. SetColValue edits the mask,
 * GetColValue reads it back, and the XML form carries it as decimal text. SetRight has to come
 * first, since the number of captions decides which columns exist and which bits FullMask covers.
 */
#include "Authority.h"

#include <optional>

#include <QDomDocument>

namespace zq {

void TAuthorityElement::SetRight(const Guid &id, const QStringList &actionCaptions, const QString &caption,
                                 const QString &groupCaption)
{
    SetID(id);
    actionCaptions_ = actionCaptions;
    caption_ = caption;
    groupCaption_ = groupCaption;
}

uint32_t TAuthorityElement::FullMask() const
{
    const qsizetype n = actionCaptions_.size();
    if (n <= 0)
        return 0;
    // Shifting a 32-bit value by 32 is undefined, so a full set is answered here. Three actions
    // reach the last line: (1 << 3) - 1 = 7.
    if (n >= 32)
        return 0xFFFFFFFFu;
    return (uint32_t(1) << n) - 1;
}

QString TAuthorityElement::GetColCaption(int column)
{
    if (column == 0)
        return GetCaption();
    if (column >= 1 && column <= actionCaptions_.size())
        return actionCaptions_.at(column - 1);
    return {};
}

int TAuthorityElement::GetColFlags(int column)
{
    return column >= 0 && column <= actionCaptions_.size() ? CheckCellFlags : TextCellFlags;
}

int TAuthorityElement::GetColEditStyle(int column)
{
    return column >= 0 && column <= actionCaptions_.size() ? CheckBoxEditStyle : 0;
}

QVariant TAuthorityElement::GetColValue(int column)
{
    if (column == 0) {
        // With three actions, mask 5 differs from 7 and shows as partly granted. So does 15, as a
        // bit beyond the captions also breaks the match.
        if (mask_ != 0 && mask_ != FullMask())
            return PartlyGranted;
        return mask_ != 0;
    }
    // The test for 32 comes before the shift, which column 33 would make undefined; such columns
    // read as false.
    if (column >= 1 && column <= actionCaptions_.size())
        return column <= 32 && (mask_ >> (column - 1) & 1u) != 0;
    return QString();
}

// The value as a Boolean: Boolean words or numbers (0 false); nothing for anything else.
static std::optional<bool> readBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number != 0;
    return std::nullopt;
}

void TAuthorityElement::SetColValue(int column, const QVariant &value)
{
    const std::optional<bool> on = readBoolean(value);
    // Text that is no Boolean, PartlyGranted included, leaves the mask as it was.
    if (!on)
        return;
    if (column == 0) {
        mask_ = *on ? FullMask() : 0;
        return;
    }
    if (column >= 1 && column <= actionCaptions_.size() && column <= 32) {
        const uint32_t bit = uint32_t(1) << (column - 1);
        mask_ = *on ? (mask_ | bit) : (mask_ & ~bit);
    }
}

HResult TAuthorityElement::LoadFromXmlNode(const QDomElement &node)
{
    bool ok = false;
    // SaveToXmlNode writes the mask signed, so 0xFFFFFFFF is stored as -1. Reading 64 bits and
    // keeping the low 32 restores it, and also accepts 4294967295. Unreadable text grants nothing.
    const qlonglong value = node.text().trimmed().toLongLong(&ok);
    mask_ = ok ? uint32_t(value) : 0;
    return S_OK;
}

HResult TAuthorityElement::SaveToXmlNode(QDomElement &node)
{
    QDomDocument doc;
    node = doc.createElement(QStringLiteral("Right"));
    node.setAttribute(QStringLiteral("IID"), GetID().toString());
    node.appendChild(doc.createTextNode(QString::number(qint32(mask_))));
    doc.appendChild(node);
    return S_OK;
}

} // namespace zq
