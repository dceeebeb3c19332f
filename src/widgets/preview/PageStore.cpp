/*
 * Stores recorded pages back to back in one stream, with a list of start offsets as the only
 * index: a page ends where the next begins, and the last ends at the stream's end. Adding appends,
 * reading decodes one page into a shared picture, and rewriting shifts the bytes and offsets
 * behind it. The stream is created on the first add, in memory or as a temporary file.
 */
#include "PageStore.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>

namespace zq {

TMetafileList::TMetafileList() = default;
TMetafileList::~TMetafileList() = default;

std::unique_ptr<QIODevice> TMetafileList::newStream(bool tempFile) const
{
    if (tempFile) {
        auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("PPXXXXXX.tmp")));
        if (!file->open())
            return {};
        return file;
    }
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    return buffer;
}

bool TMetafileList::ensureStream()
{
    if (!stream_)
        stream_ = newStream(useTempFile_);
    return bool(stream_);
}

qint64 TMetafileList::StreamSize() const
{
    return stream_ ? stream_->size() : 0;
}

// Empty while pages are in memory, and also before the first page creates the file.
QString TMetafileList::TempFileName() const
{
    auto *file = dynamic_cast<QTemporaryFile *>(stream_.get());
    return file ? file->fileName() : QString();
}

QByteArray TMetafileList::readAt(qint64 offset, qint64 length)
{
    if (!stream_ || !stream_->seek(offset))
        return {};
    return stream_->read(length);
}

int TMetafileList::Add(const QPicture &page)
{
    if (!ensureStream())
        return -1;
    const qint64 end = stream_->size();
    stream_->seek(end);
    stream_->write(page.data(), page.size());
    offsets_ << end;
    if (OnChange)
        OnChange();
    return int(offsets_.size()) - 1;
}

// The reference is to the one shared picture, so asking for another page changes what an earlier
// caller holds.
const QPicture &TMetafileList::Page(int index)
{
    if (index < 0 || index >= Count()) {
        static const QPicture empty;
        return empty;
    }
    if (loaded_ != index) {
        const qint64 end = index + 1 < Count() ? offsets_.at(index + 1) : stream_->size();
        const QByteArray bytes = readAt(offsets_.at(index), end - offsets_.at(index));
        shared_ = QPicture();
        shared_.setData(bytes.constData(), uint(bytes.size()));
        loaded_ = index;
    }
    return shared_;
}

void TMetafileList::Replace(int index, const QPicture &page)
{
    if (index < 0 || index >= Count() || !stream_)
        return;
    const qint64 offset = offsets_.at(index);
    const qint64 oldEnd = index + 1 < Count() ? offsets_.at(index + 1) : stream_->size();
    // With offsets 0, 100, 250, a 120-byte page 1 gives 120 - 150 = -30, so page 2 then starts at
    // 220.
    const qint64 diff = qint64(page.size()) - (oldEnd - offset);
    // Read before writing, since a longer page overwrites the start of what follows.
    const QByteArray following = readAt(oldEnd, stream_->size() - oldEnd);
    stream_->seek(offset);
    stream_->write(page.data(), page.size());
    stream_->write(following);
    // The last page is read up to the stream's end, so leftover bytes would become part of it.
    if (diff < 0) {
        if (auto *buffer = dynamic_cast<QBuffer *>(stream_.get()))
            buffer->buffer().truncate(stream_->pos());
        else if (auto *file = dynamic_cast<QFileDevice *>(stream_.get()))
            file->resize(stream_->pos());
    }
    for (int i = index + 1; i < Count(); ++i)
        offsets_[i] += diff;
    loaded_ = -1;
    if (OnPageChange)
        OnPageChange(index);
}

void TMetafileList::Clear()
{
    loaded_ = -1;
    shared_ = QPicture();
    offsets_.clear();
    stream_.reset(); // a temporary file is deleted with it
    if (OnChange)
        OnChange();
}

bool TMetafileList::SetUseTempFile(bool on)
{
    if (on == useTempFile_)
        return true;
    // Offsets stay valid because the bytes are copied unchanged; without a stream only the choice
    // is kept.
    if (stream_) {
        std::unique_ptr<QIODevice> other = newStream(on);
        if (!other)
            return false;
        stream_->seek(0);
        other->write(stream_->readAll());
        stream_ = std::move(other);
    }
    useTempFile_ = on;
    return true;
}

} // namespace zq
