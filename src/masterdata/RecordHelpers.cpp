/*
 * Turns record values into the texts that messages, pages and lists need; the functions keep no
 * state between calls. UnstorableMoney gives the reason for one amount, and RefuseUnstorableFields
 * takes a list of such reasons and reports them together. PageLink prepares a link as markup for
 * use among the arguments of FillPageTemplate. VisiblePurchasePrices filters by the user's rights
 * before it reads a price.
 */
#include "RecordHelpers.h"

#include <QStringEncoder>
#include <functional>

#include "framework/comm/StoredRange.h"
#include "framework/comm/Format.h"
#include "framework/comm/Html.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/OpHelpers.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/Conversation.h"

namespace zq {

QString UnstorableMoney(const QString &caption, Currency value)
{
    return IsStorable(value) ? QString() : caption + OutOfStoredRangeText();
}

HResult RefuseUnstorableFields(const QString &record, const QStringList &reasons)
{
    // The record's own name may hold what is refused.
    return RefuseUnstorable(QStringLiteral("该基本信息") + ShownName(record), reasons);
}

QString LeftGbkBytes(const QString &text, int maxBytes)
{
    // A UTF-16 unit is counted as at most two bytes, so 25 units fit a limit of 50 without being
    // encoded.
    if (text.size() * 2 <= maxBytes)
        return text;
    QStringEncoder gbk("GBK");
    int used = 0;
    qsizetype i = 0;
    // Here used counts bytes and i counts UTF-16 units. With "A中文" and a limit of 4, A makes 1 and
    // 中 makes 3; 文 would make 5, so the result is "A中".
    while (i < text.size()) {
        // A surrogate pair is one character.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = gbk.encode(text.mid(i, len));
        // A character that encodes to nothing still costs one byte, so it uses up the limit like
        // others.
        const int n = bytes.isEmpty() ? 1 : int(bytes.size());
        if (used + n > maxBytes)
            break;
        used += n;
        i += len;
    }
    return text.left(i);
}

QString AnchorHtml(const QString &path, const QString &caption, const QString &hint)
{
    // The placeholders carry argument indexes: the title stands first in the tag but takes item 2,
    // the hint.
    return Format(QStringLiteral("<A title=\"%2:s\" href=\"vantis:%0:s\">%1:s</A>"),
                  {path, HtmlEscape(caption), HtmlEscape(hint)});
}

QString FolderPathText(IInterface *folder)
{
    Ref<IPathFolder> f = query<IPathFolder>(folder);
    QStringList names;
    // A broken parent chain must not loop for ever.
    for (int depth = 0; f && depth < 256; ++depth) {
        // The walk goes upwards, so each caption is put in front: for C inside B inside A the list
        // grows from C to B, C and then A, B, C. Past 256 levels the topmost captions are left
        // out.
        names.prepend(f->GetCaption());
        f = f->GetParentFolder();
    }
    return names.join(QLatin1Char('\\'));
}

QString FillPageTemplate(const QString &name, const QVariantList &args)
{
    const QString html = LoadHtmlResource(name);
    if (html.isEmpty())
        return {};
    return FillHtmlTemplate(html, args);
}

QVariant PageLink(const QString &href)
{
    // Escapes the link here, so the caller must pass it unescaped; otherwise an "&" would be
    // escaped twice.
    return QVariant::fromValue(HtmlMarkup{HtmlEscape(href)});
}

Ref<IZqAccountBookElement> ProductBookOf(ISqlAccountBookElement *book)
{
    return query<IZqAccountBookElement>(book);
}

QList<std::pair<QString, Currency>> VisiblePurchasePrices(ISqlAccountBookElement *book, IWareElement *ware)
{
    QList<std::pair<QString, Currency>> prices;
    if (!ware)
        return prices;
    // Each price under the figure that shows it.
    const auto add = [&](const char *caption, TPriceFigure figure, const std::function<Currency()> &price) {
        // The price comes as a callable so that it is read only after the rights check. A hidden
        // price leaves no entry at all, so callers can't rely on fixed positions.
        if (SeesFigure(book, figure))
            prices.append({QString::fromUtf8(caption), price()});
    };
    using F = TPriceFigure;
    add("参考进价", F::ReferencePurchase, [&] { return ware->GetInStandPrice(); });
    add("最近进价", F::RecentPurchase, [&] { return ware->GetRecentInPrice(); });
    add("进货均价", F::Cost, [&] { return RoundCurrency(2, ware->GetInPerPrice()); });
    // The highest and lowest prices have no figure of their own: the one for the recent price
    // opens or hides all three.
    add("最高进价", F::RecentPurchase, [&] { return ware->GetMaxInPrice(); });
    add("最低进价", F::RecentPurchase, [&] { return ware->GetMinInPrice(); });
    return prices;
}

} // namespace zq
