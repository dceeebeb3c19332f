#pragma once
// A file book damaged in place as a torn or stray write leaves it, for the tests of the check.
#include <QByteArray>
#include <QString>

namespace zq::test {

// Gives the book rows of its own and renames the last one's key in its index in place: the file's
// structure stays sound, but the row is no longer found through the index. What the file holds
// afterwards; empty when it failed.
QByteArray DamageIndexEntry(const QString &file);

} // namespace zq::test
