/*
 * Builds a fixed-size about box and collects the library versions shown in it. The constructor
 * fills the labels once, from the caption and version passed in and from version queries made at
 * that moment. RuntimeLibraryVersions gathers its list without needing a dialog. Run centres the
 * box over its parent's window, then shows it through Runner or exec.
 */
#include "FmAbout.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSslSocket>
#include <QVBoxLayout>

#include <zlib.h>

#include "FmLogin.h"
#include "framework/comm/Format.h"
#include "framework/comm/PlatformCheck.h"

namespace zq {

namespace {

const char *const kContactMail = "mailto:support@quendrix.example";
const char *const kWebPage = "https://www.quendrix.example";

// Both values go in through one arg call, so a percent sequence inside url is not taken for a
// place marker. The visible text is escaped but url is not, so url must be valid inside a quoted
// attribute.
QLabel *linkLabel(const QString &url, const QString &text)
{
    auto *label = new QLabel(
        QStringLiteral("<a href=\"%1\" style=\"color:#0000ff\">%2</a>").arg(url, text.toHtmlEscaped()));
    label->setOpenExternalLinks(true);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

QList<QPair<QString, QString>> RuntimeLibraryVersions()
{
    QList<QPair<QString, QString>> list;
    list << qMakePair(QStringLiteral("Qt"), QString::fromLatin1(qVersion()));
    QString clients;
    GetDatabaseClientVersion(clients);
    // Each part is split at its first blank: "Name 1.2 x" gives "Name" and "1.2 x". A part without
    // a blank, or beginning with one, is left out.
    for (const QString &part : clients.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const int blank = int(part.indexOf(QLatin1Char(' ')));
        if (blank > 0)
            list << qMakePair(part.left(blank), part.mid(blank + 1));
    }
    list << qMakePair(QStringLiteral("zlib"), QString::fromLatin1(zlibVersion()));
    // The row is kept even when no TLS library can be used, so the list says that it is absent.
    const QString ssl =
        QSslSocket::supportsSsl() ? QSslSocket::sslLibraryVersionString() : QStringLiteral("未安装");
    list << qMakePair(QStringLiteral("TLS"), ssl);
    return list;
}

// Static, so once set it serves every about box; while it is empty, Run uses exec.
std::function<int(TFmAbout &dialog)> TFmAbout::Runner;

TFmAbout::TFmAbout(const QString &programCaption, const QString &version, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(462, 339);
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QFrame;
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto *inner = new QVBoxLayout(panel);
    auto *picture = new TProductBanner;
    picture->setFixedHeight(90);
    inner->addWidget(picture);
    productName_ = new QLabel(Format(QStringLiteral("Quendrix for %s"), {programCaption}));
    QFont bold = productName_->font();
    bold.setBold(true);
    productName_->setFont(bold);
    inner->addWidget(productName_);
    version_ = new QLabel(Format(QStringLiteral("Version  %s"), {version}));
    inner->addWidget(version_);

    const QList<QPair<QString, QString>> libraries = RuntimeLibraryVersions();
    QString pageView;
    GetPageViewVersion(pageView);
    ieVersion_ = new QLabel(QStringLiteral("界面和页面: Qt ") +
                            (pageView.isEmpty() ? QStringLiteral("Unknown") : pageView));
    inner->addWidget(ieVersion_);
    QString clients;
    GetDatabaseClientVersion(clients);
    adoVersion_ = new QLabel(QStringLiteral("数据库: ") + clients);
    inner->addWidget(adoVersion_);
    QStringList lines;
    for (const auto &[name, v] : libraries)
        lines << name + QLatin1Char(' ') + v;
    libraries_ = new QLabel(QStringLiteral("运行库: ") + lines.join(QStringLiteral(", ")));
    // The window's size is fixed, so the joined list has to wrap to fit its width.
    libraries_->setWordWrap(true);
    inner->addWidget(libraries_);
    inner->addStretch(1);
    auto *links = new QHBoxLayout;
    links->addWidget(linkLabel(QString::fromLatin1(kContactMail), QStringLiteral("联系我们")));
    links->addWidget(linkLabel(QString::fromLatin1(kWebPage), QStringLiteral("访问网站")));
    links->addStretch(1);
    inner->addLayout(links);
    layout->addWidget(panel, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("确定"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
}

int TFmAbout::Run()
{
    if (parentWidget()) {
        // Centred on the main window.
        QRect r = frameGeometry();
        // The frame rectangle is used because move() places the frame's corner, not that of the
        // client area. Going through window() centres on the whole top-level window even when the
        // parent is a widget nested inside it.
        r.moveCenter(parentWidget()->window()->frameGeometry().center());
        move(r.topLeft());
    }
    return Runner ? Runner(*this) : exec();
}

} // namespace zq
