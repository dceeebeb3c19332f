#pragma once
#include <functional>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace zq {

// Answers the program's help requests from the help pages shipped in the resource library
// (folder "help/", table of contents "help/index.htm"). The pages are copied once into a
// private folder and opened with the desktop's handler for HTML.
class THtmlHelpViewer
{
public:
    using Opener = std::function<bool(const QUrl &)>;

    // helpFile: the resource library that holds the pages; empty means none (requests that
    // name no help file are then not answered).
    explicit THtmlHelpViewer(const QString &helpFile = {});
    ~THtmlHelpViewer();

    QString GetViewerName() const { return {}; }
    QStringList GetHelpStrings(const QString &keyword) const;

    bool ShowTableOfContents();
    bool ShowHelp(const QString &keyword); // the topic page of that name
    bool DisplayHelpContext(int context, const QString &helpFile = {});
    void ShutDown();

    // The local file URL of a help page, copying the pages out first; empty when the page is
    // not in the library or climbs out of the help folder.
    QUrl PageUrl(const QString &page, const QString &helpFile = {});

    // Replaces how pages are opened (the desktop's handler by default); for tests.
    static void SetOpener(Opener opener);

private:
    bool open(const QString &page, const QString &helpFile);

    QString m_helpFile;
    QString m_extractedFrom;
    QString m_folder;
    bool m_shutDown = false;
};

// True when the resource library holds help pages.
bool HasHelpPages(const QString &helpFile);

} // namespace zq
