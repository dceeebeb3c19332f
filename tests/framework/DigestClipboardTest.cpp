/*
 * Checks two small helper groups with GoogleTest: MD5 digests of raw bytes and of GBK text, and
 * the registry that ties clipboard format names to numbers and MIME types. The digest test
 * compares against known hex strings and touches no shared state. The clipboard tests share a
 * process-wide format registry, so they call RegisterClipboardFormats first and measure growth
 * against a snapshot rather than a fixed total. The last test sends an object reference through
 * the application clipboard and expects the same object back, not a copy.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "framework/comm/Clipboard.h"
#include "framework/comm/Digest.h"

using namespace zq;

namespace {

TEST(Digest, KnownDigests)
{
    EXPECT_EQ(MD5DigestToHex(MD5String(QByteArray())), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5DigestToHex(MD5String("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(MD5String("abc").size(), 16);
    // Passwords are digested as their GBK bytes (C5E4 BCFE), not as UTF-8.
    EXPECT_EQ(MD5GbkText(QStringLiteral("配件")), QStringLiteral("db236046cfd1c1d988d5512a7039dbdb"));
    // ASCII characters have the same bytes in GBK, so this must equal the digest of the plain
    // bytes "abc" above.
    EXPECT_EQ(MD5GbkText(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(Clipboard, RegisteringANameTwiceKeepsOneEntry)
{
    RegisterClipboardFormats();
    const int html = RegisterClipFormat(QStringLiteral("HTML Format"));
    // Windows hands out registered format numbers from 0xC000 up, so a smaller number would mean a
    // clash with the fixed formats.
    EXPECT_GE(html, 0xC000);
    // The snapshot is taken after "HTML Format" is registered, so the two repeats below must leave
    // it equal, the second one despite its different case.
    const auto before = ClipFormatNames();
    EXPECT_EQ(RegisterClipFormat(QStringLiteral("HTML Format")), html);
    EXPECT_EQ(RegisterClipFormat(QStringLiteral("html format")), html);
    EXPECT_EQ(ClipFormatNames(), before);

    const int fresh = RegisterClipFormat(QStringLiteral("A format of this test"));
    EXPECT_EQ(ClipFormatNames().size(), before.size() + 1);
    EXPECT_EQ(ClipFormatName(fresh), QStringLiteral("A format of this test"));

    // The fixed formats keep their standard numbers and come first.
    EXPECT_EQ(before.first(), qMakePair(QStringLiteral("Text"), 1));
    // Registering the name of a fixed format returns its standard number, 142, and not a new one
    // from 0xC000 up.
    EXPECT_EQ(RegisterClipFormat(QStringLiteral("DspEnhMetafile")), 142);
    EXPECT_EQ(ClipFormatName(13), QStringLiteral("UnicodeText"));
}

TEST(Clipboard, FormatsTravelAsMimeTypes)
{
    RegisterClipboardFormats();
    EXPECT_EQ(ClipFormatMimeType(RegisterClipFormat(QStringLiteral("HTML Format"))),
              QStringLiteral("text/html"));
    EXPECT_EQ(ClipFormatMimeType(RegisterClipFormat(QStringLiteral("CSV"))), QStringLiteral("text/csv"));
    EXPECT_EQ(ClipFormatMimeType(CF_TEXT), QStringLiteral("text/plain"));
    EXPECT_EQ(ClipFormatMimeType(CF_UNICODETEXT), QStringLiteral("text/plain"));
    EXPECT_EQ(ClipFormatMimeType(RegisterClipFormat(QStringLiteral("InterfaceList Format"))),
              QString::fromLatin1(kMimeInterfaceList));
    // A format without a MIME counterpart gives an empty string, which callers have to check for.
    EXPECT_TRUE(ClipFormatMimeType(RegisterClipFormat(QStringLiteral("FileContents"))).isEmpty());
}

struct TListObject : TInterfacedObject
{
};

TEST(Clipboard, ElementListCrossesTheClipboardInProcess)
{
    Ref<TListObject> list = make<TListObject>();
    // Allocated with new and not deleted here because QClipboard::setMimeData takes ownership of
    // the object.
    auto *data = new TElementListMimeData(Ref<IInterface>(list.get()));
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(kMimeInterfaceList)));
    QGuiApplication::clipboard()->setMimeData(data);
    const Ref<IInterface> back = ElementListFromMimeData(QGuiApplication::clipboard()->mimeData());
    EXPECT_EQ(back.get(), static_cast<IInterface *>(list.get()));

    // This one stays on the stack, so it must not be handed to the clipboard. Data without the
    // list format and a null pointer both give an empty reference.
    QMimeData other;
    other.setText(QStringLiteral("x"));
    EXPECT_FALSE(ElementListFromMimeData(&other));
    EXPECT_FALSE(ElementListFromMimeData(nullptr));
    QGuiApplication::clipboard()->clear();
}

} // namespace
