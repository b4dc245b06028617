#pragma once
// A fast 64-bit hash of a file's bytes, to tell whether a file still holds
// what we last read or wrote. Not for secrets: it only has to notice
// changes, and it has to keep up with saving a data file of decades.
#include <QByteArrayView>
#include <QtGlobal>

class ContentHasher {
public:
    // Bytes may come in pieces of any size; the result is that of the whole.
    void Add(QByteArrayView bytes);
    quint64 Result() const;

private:
    quint64 lanes_[4] = {};
    unsigned char pending_[32] = {};
    int pendingSize_ = 0;
    quint64 total_ = 0;
    bool started_ = false;
};

quint64 ContentHash(QByteArrayView bytes);
