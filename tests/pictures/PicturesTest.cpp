// The pictures of the resource library as the program reads them: this executable has its own copy
// of the built library beside it, where the program looks for it.
#include <set>

#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <gtest/gtest.h>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/ResourceLibrary.h"
#include "shell/KestromaProgram.h"

using namespace zq;

namespace {

// Counts the pixels with alpha exactly 255, so half-transparent edges are left out. A picture
// without an alpha channel counts in full, 256 for 16 by 16, and a null image gives 0.
int opaquePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) == 255;
    return n;
}

// Stops at the first white pixel that shows at all: alpha 1 is enough, while white with alpha 0 is
// ignored because nothing of it is drawn.
bool hasOpaqueWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // QRgb is laid out as AARRGGBB, so the 0xFFFFFF mask drops alpha and compares the
            // colour alone.
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 0 && (p & 0xFFFFFF) == 0xFFFFFF)
                return true;
        }
    return false;
}

TEST(PicturesTest, PagesGetEveryPictureTheyAddressByName)
{
    ASSERT_TRUE(TResourceLibrary().isLoaded()) << "no resource library beside the test";
    for (const char *name :
         {"FOLDER.BMP", "FOLDER_REPORT.BMP", "AGREEMENTELEMENT.BMP", "WAREELEMENT.BMP", "CUSTOMERELEMENT.BMP",
          "PROVIDERELEMENT.BMP", "RefOrganELEMENT.BMP", "MyCompanyELEMENT.BMP", "MoveWareELEMENT.BMP",
          "BRANCHOFFICEELEMENT.BMP", "AccountHeadingELEMENT.BMP"}) {
        // Addressed as pages address them, and as the element's own library name gives it.
        for (const QString &host : {QStringLiteral("kestromaui.dll"), ResourceLibraryFileName()}) {
            // QUrl lower-cases the host but keeps the case of the path, so a mixed-case name such
            // as RefOrganELEMENT.BMP reaches the loader as written here.
            const QUrl url(QStringLiteral("res://%1/%2").arg(host, QLatin1String(name)));
            QImage image;
            // Missing or undecodable bytes make loadFromData return false. That ends the whole
            // test, as the checks below need a picture; they only record a failure and go on.
            ASSERT_TRUE(image.loadFromData(LoadResourceLibraryUrl(url))) << qPrintable(url.toString());
            EXPECT_EQ(image.size(), QSize(16, 16)) << name;
            const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
            EXPECT_GT(opaquePixels(argb), 40) << name << ": too little is drawn";
            // With the check above, 41 to 255 opaque pixels pass: 256 would mean a solid square.
            EXPECT_LT(opaquePixels(argb), 16 * 16) << name << ": the page shows through around it";
        }
    }
}

TEST(PicturesTest, TheIconListHasOneDrawnIconForEveryIndexTheKindsUse)
{
    Ref<TKestromaProgram> program = make<TKestromaProgram>();
    Ref<IImageListManager> images = program->GetImageListManager();
    ASSERT_TRUE(images);
    const QList<QPixmap> icons = images->GetImageList();
    // Fatal, because the table of kinds further down indexes into this list.
    ASSERT_EQ(icons.size(), 40);
    for (int i = 0; i < icons.size(); ++i) {
        const QImage image = icons[i].toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(16, 16)) << i;
        EXPECT_GT(opaquePixels(image), 30) << "icon " << i << " is nearly empty";
        // White is the strip's transparent colour: none may remain once the list is built.
        EXPECT_FALSE(hasOpaqueWhite(image)) << "icon " << i;
        // Passes as soon as one corner is not fully opaque; three opaque corners and one clear one
        // are fine.
        EXPECT_EQ(qAlpha(image.pixel(0, 15)) == 255 && qAlpha(image.pixel(15, 0)) == 255 &&
                      qAlpha(image.pixel(0, 0)) == 255 && qAlpha(image.pixel(15, 15)) == 255,
                  false)
            << "icon " << i << " has no transparent corner";
    }
    // A second call that appended to the kept list would give 80.
    EXPECT_EQ(images->GetImageList().size(), 40) << "the list is built once and kept";

    // The indices that tell kinds and states apart in the tree and the lists show different pictures.
    const Guid ware = Guid::literal("{659D579D-BF70-49B5-87C1-2B52FA2591A6}");
    const Guid customer = Guid::literal("{F4BF73ED-BE04-48A5-9A5A-0B2C5F62D044}");
    const struct
    {
        Guid kind;
        int state;
    } kinds[] = {
        {GUID_KindVoucher, -1},
        {GUID_KindVoucher, 0},
        {GUID_KindVoucher, 1},
        {GUID_KindVoucher, -2},
        {GUID_KindVoucher, -3},
        {GUID_KindVoucher, -4},
        {GUID_KindVoucher, 10},
        {GUID_KindFolder, 0},
        {GUID_ImageDrafts, 0},
        {GUID_ImageAccount, 0},
        {GUID_ImageAccountList, 0},
        {GUID_ImageRootTreeNode, 0},
        {GUID_ImageLoginLog, 0},
        {GUID_ImageSysTreeNode, 0},
        {ware, 0},
        {ware, 1},
        {ware, 2},
        {ware, 3},
        {customer, 0},
        {customer, 2},
        {customer, 3},
        {GUID_KindAccountBook, 0},
        {GUID_KindAccountBook, 1},
    };
    // Keyed by pixel content, not by index, so two different indices with identical drawings are
    // caught as well as two kinds sharing one index.
    std::set<QByteArray> seen;
    for (const auto &k : kinds) {
        const int index = TZqImageListManager::IndexOf(k.kind, k.state);
        ASSERT_GE(index, 0);
        // One common format makes the bytes comparable whatever format the pixmap hands back.
        const QImage image = icons[index].toImage().convertToFormat(QImage::Format_ARGB32);
        // Copies 16 * 16 * 4 = 1024 bytes, since the set outlives this image.
        const QByteArray bits(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
        EXPECT_TRUE(seen.insert(bits).second) << "icon " << index << " looks like another kind's";
    }
}

} // namespace
