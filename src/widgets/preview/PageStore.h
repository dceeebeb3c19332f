#pragma once
// The pages of a print job, each a recorded picture, kept one after another in one stream (in
// memory, or in a temporary file for long jobs) and loaded back one at a time.
#include <functional>
#include <memory>

#include <QList>
#include <QPicture>
#include <QString>

class QIODevice;

namespace zq {

class TMetafileList
{
public:
    TMetafileList();
    ~TMetafileList();
    TMetafileList(const TMetafileList &) = delete;
    TMetafileList &operator=(const TMetafileList &) = delete;

    // Appends a page; its index.
    int Add(const QPicture &page);
    int Count() const { return int(offsets_.size()); }
    // Page i (0-based); an empty picture out of range. The last page asked for stays loaded.
    const QPicture &Page(int index);
    // Rewrites page i in place; the pages after it move with the length difference.
    void Replace(int index, const QPicture &page);
    void Clear();

    // Moves the stored pages into a temporary file named "PP..." or back into memory (the
    // file is deleted then).
    bool SetUseTempFile(bool on);
    QString TempFileName() const;
    qint64 StreamSize() const;

    // Pages added or cleared.
    std::function<void()> OnChange;
    // A stored page was rewritten.
    std::function<void(int index)> OnPageChange;

private:
    std::unique_ptr<QIODevice> newStream(bool tempFile) const;
    bool ensureStream();
    QByteArray readAt(qint64 offset, qint64 length);

    QList<qint64> offsets_;
    std::unique_ptr<QIODevice> stream_;
    bool useTempFile_ = false;
    int loaded_ = -1;
    QPicture shared_;
};

} // namespace zq
