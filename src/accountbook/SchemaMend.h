#pragma once
// Books made by an older template keep the views they were made with. Views whose text was
// mended since are read again from this build's template and replaced when the book is opened,
// indexes the template changed since are changed in them too, and tables added since are made and
// filled, once per book: a revision number in DbOption says what a book already has.
#include <QByteArray>
#include <QStringList>

#include "framework/comm/AccountBookIntf.h"

namespace zq {

inline constexpr Guid GUID_DbOptionViewsRevision = Guid::literal("{21C25141-840F-4F90-A87F-8AFF77BD3BA7}");
// The revision the template writes; books without the row count as revision 1.
inline constexpr int kBookViewsRevision = 24;

// The statements of a template between the lines "-- <name> begin" and "-- <name> end"; empty when
// it has no such section.
QString TemplateSection(const QByteArray &script, const QString &name);
// The statement that creates the view name in a template script; empty when it has none.
QString TemplateViewStatement(const QByteArray &script, const QString &name);

// The tables and views a book of the given revision must hold (script: the template of its
// engine): those of the template, less those the mends due for that revision make.
QStringList RequiredBookObjects(int revision, const QByteArray &script, TSqlEngine engine);

// The tables and views of RequiredBookObjects the open book lacks, read from its catalogue (the
// template of its engine); empty when it has them all or when it is no book of this program.
QStringList MissingBookObjects(ISqlDataConn *conn);
// The line of an opening's message that names them.
QString MissingBookObjectsLine(const QStringList &missing);

// One object of a book's catalogue: its kind ("table", "view", "trigger", "index"), name and the
// statement that made it.
struct TBookObject
{
    QString type, name, sql;
};

// The objects of a book (of the given revision) that this program did not make: kinds and names
// that neither the template (the objects a new book gets: templateObjects) nor the mends due for
// the revision know, and triggers and views whose statement differs from the template's where no
// due mend makes them again. A book may then run code brought in with its file: it is refused.
// Each entry names the object in the user's words.
QStringList ForeignBookObjects(const QList<TBookObject> &book, int revision, const QByteArray &script,
                               const QList<TBookObject> &templateObjects, TSqlEngine engine);
// The line of a message that names them.
QString ForeignBookObjectsLine(const QStringList &foreign);

// Replaces the views mended after the book's revision (script: the template of the book's
// engine; empty reads it from the resource library) and records the new revision in the same
// transaction, step by step: progress (the host's when null) shows the steps and may stop them,
// and until the conversion ends no window closes and the program does not quit. S_OK when
// mended, S_FALSE when nothing was due, E_FAIL when it could not be done, was stopped or the
// session may not do it (the book stays as it was; the next opening tries again).
HResult MendBookViews(ISqlAccountBookElement *book, const QByteArray &script = {},
                      IProgressTaskCallback *progress = nullptr);

// Whether the book is due for a mend that the session's server role may not apply: only the
// book's owner may change its tables and views, and the program's role of an office owns nothing.
bool BookUpgradeNeedsOwner(ISqlAccountBookElement *book);
// What the user is told then.
QString BookUpgradeNeedsOwnerText(ISqlAccountBookElement *book);

} // namespace zq
