#pragma once
// What the master-data records share: text cuts, links into pages, folder path texts and the
// pages themselves. The stored-value conversions they use live in framework/comm/StoredValues.h.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/RowColumns.h"
#include "framework/comm/Currency.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/StoredValues.h"
#include "framework/comm/TextUtils.h"

namespace zq {

// The longest start of text whose GBK form has at most maxBytes bytes; a character is never
// split, so a two-byte character that would straddle the limit is left out whole.
QString LeftGbkBytes(const QString &text, int maxBytes);

// Why an amount cannot be stored, naming its field; empty when it can.
QString UnstorableMoney(const QString &caption, Currency value);
// S_OK when reasons is empty; otherwise tells the user that the record was not saved and why,
// and answers E_FAIL.
HResult RefuseUnstorableFields(const QString &record, const QStringList &reasons);

// <A title="hint" href="vantis:path">caption</A>, caption and hint escaped for HTML.
QString AnchorHtml(const QString &path, const QString &caption, const QString &hint);

// The captions of a folder and its parents, from the top down, joined by "\".
QString FolderPathText(IInterface *folder);

// The page template of that name filled with the record's fields (each escaped); the links
// built by the record itself are marked as markup. Empty when the template is missing.
QString FillPageTemplate(const QString &name, const QVariantList &args);
// A link the record built ("vantis:..."): it goes into the page as it is.
QVariant PageLink(const QString &href);

// The product book of an element's book, or null.
Ref<IZqAccountBookElement> ProductBookOf(ISqlAccountBookElement *book);

// A part's purchase prices that the user of book may see, each under its caption, in the order
// the forms list them: 参考进价, 最近进价, 进货均价 (to two places), 最高进价, 最低进价.
QList<std::pair<QString, Currency>> VisiblePurchasePrices(ISqlAccountBookElement *book, IWareElement *ware);
// The figures a part's suggested sale price to the customer is worked out from, by his price
// style (IWareElement::GetSuggestedOutPrice).
QList<TPriceFigure> SuggestedSaleFigures(ISqlAccountBookElement *book, const Guid &customer);

} // namespace zq
