/*
 * Runs the poppler command-line tools on a PDF and turns their output into page counts, sizes,
 * texts, words with boxes, and images. Each reader goes through run, whose empty result on failure
 * becomes 0, an empty size or an empty list.
 */
#include "PdfOutput.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace zq::test {

namespace {

QByteArray run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    // Waits up to 60 seconds. A tool that is not installed also ends here, because waitForFinished
    // returns false when the process never started.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace

int PdfPageCount(const QString &file)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QSizeF PdfPageSize(const QString &file)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QStringList PdfPageTexts(const QString &file)
{
    // The text exactly as the file gives it back: what a user who searches or copies from it gets.
    QStringList pages = QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-layout"), file, QStringLiteral("-")}))
                            .split(QChar(u'\f'));
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // empty. Just that one is removed, which keeps a blank final page in the list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString LookAlikeCharacters(const QString &text)
{
    QStringList found;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Works on single UTF-16 units; both ranges lie in the basic plane, so surrogates never
        // match. Repeated characters are listed again.
        if ((u >= 0x2E80 && u <= 0x2FDF) || (u >= 0xF900 && u <= 0xFAFF))
            found << QStringLiteral("U+") + QString::number(int(u), 16).toUpper();
    }
    return found.join(QChar(u' '));
}

QList<PdfWord> PdfWords(const QString &file, int page)
{
    const QByteArray xml = run(QStringLiteral("pdftotext"),
                               {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
    QList<PdfWord> words;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("word")) {
            const auto a = reader.attributes();
            const QRectF box(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                             QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            // readElementText moves the reader on to the end tag, so the attributes must be read
            // before it.
            words << PdfWord{reader.readElementText(), box};
        }
    }
    return words;
}

QString PdfPagePng(const QString &file, int page, const QString &pngBase, int dpi)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), file, pngBase});
    // The file decides, not the output of run, which is empty on success too. With -singlefile the
    // tool adds no page number to the name.
    const QString png = pngBase + QStringLiteral(".png");
    return QFile::exists(png) ? png : QString();
}

} // namespace zq::test
