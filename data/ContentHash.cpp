#include "data/ContentHash.h"

#include <cstring>

#include <QtEndian>

namespace {

// Four independent lanes of multiply-rotate rounds (the xxHash64 scheme), so
// the processor works on several words at once.
constexpr quint64 kPrime1 = 0x9E3779B185EBCA87ull;
constexpr quint64 kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 kPrime3 = 0x165667B19E3779F9ull;
constexpr quint64 kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr quint64 kPrime5 = 0x27D4EB2F165667C5ull;

inline quint64 RotateLeft(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

inline quint64 Word(const unsigned char *bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return qFromLittleEndian(word);
}

inline quint64 Round(quint64 lane, quint64 input)
{
    return RotateLeft(lane + input * kPrime2, 31) * kPrime1;
}

inline quint64 MergeLane(quint64 hash, quint64 lane)
{
    return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

} // namespace

void ContentHasher::Add(QByteArrayView bytes)
{
    if (!started_) {
        lanes_[0] = kPrime1 + kPrime2;
        lanes_[1] = kPrime2;
        lanes_[2] = 0;
        lanes_[3] = 0 - kPrime1;
        started_ = true;
    }
    // An empty view may point nowhere at all.
    if (bytes.isEmpty())
        return;
    auto data = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype left = bytes.size();
    total_ += static_cast<quint64>(left);
    auto stripe = [this](const unsigned char *p) {
        for (int lane = 0; lane < 4; ++lane)
            lanes_[lane] = Round(lanes_[lane], Word(p + 8 * lane));
    };
    if (pendingSize_ > 0) {
        const int take = static_cast<int>(qMin<qsizetype>(32 - pendingSize_, left));
        std::memcpy(pending_ + pendingSize_, data, static_cast<size_t>(take));
        pendingSize_ += take;
        data += take;
        left -= take;
        if (pendingSize_ < 32)
            return;
        stripe(pending_);
        pendingSize_ = 0;
    }
    for (; left >= 32; data += 32, left -= 32)
        stripe(data);
    std::memcpy(pending_, data, static_cast<size_t>(left));
    pendingSize_ = static_cast<int>(left);
}

quint64 ContentHasher::Result() const
{
    quint64 hash;
    if (total_ >= 32) {
        hash = RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) + RotateLeft(lanes_[2], 12)
            + RotateLeft(lanes_[3], 18);
        for (quint64 lane : lanes_)
            hash = MergeLane(hash, lane);
    } else {
        hash = kPrime5;
    }
    hash += total_;
    const unsigned char *p = pending_;
    int left = pendingSize_;
    for (; left >= 8; p += 8, left -= 8)
        hash = RotateLeft(hash ^ Round(0, Word(p)), 27) * kPrime1 + kPrime4;
    for (; left > 0; ++p, --left)
        hash = RotateLeft(hash ^ (*p * kPrime5), 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

quint64 ContentHash(QByteArrayView bytes)
{
    ContentHasher hasher;
    hasher.Add(bytes);
    return hasher.Result();
}
