#include "platform/fs/natural_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/large_memory.h"
#include "platform/core/worker_pool.h"
#include "platform/fs/name_list.h"

namespace platform {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Writes at `key` the bytes of `name` whose plain byte order is
// NaturalLess's order up to its final tie-break, and returns their end; they
// are never more than twice the name's and one. A letter becomes its folded
// self. A run of digits becomes '0', then the count of its digits without
// leading zeros (one byte below 255, else 255 and four bytes), then those
// digits: two runs compare by value, and against a letter the run's '0'
// orders exactly as any of its digits would, since no other character lies
// between '0' and '9'.
char* WriteNaturalKey(std::string_view name, char* key) {
    for (size_t i = 0; i < name.size();) {
        if (!IsDigit(name[i])) {
            *key++ = FoldCase(name[i++]);
            continue;
        }
        while (i < name.size() && name[i] == '0') ++i;
        const size_t start = i;
        while (i < name.size() && IsDigit(name[i])) ++i;
        const size_t digits = i - start;
        *key++ = '0';
        if (digits < 255) {
            *key++ = static_cast<char>(digits);
        } else {
            *key++ = static_cast<char>(255);
            for (int shift = 24; shift >= 0; shift -= 8)
                *key++ = static_cast<char>((digits >> shift) & 0xFF);
        }
        key = std::copy_n(name.data() + start, digits, key);
    }
    return key;
}

std::size_t KeyRoom(std::string_view name) { return 2 * name.size() + 1; }

// One name to sort: its key's first sixteen bytes as two numbers, which
// decide nearly every comparison (a name like "frame0012345.exr" has a key of
// 15), and where the rest of a longer key lies in the key buffer. A shorter
// key is padded with zero bytes, which orders as its end does: a zero byte
// only follows a digit run's '0' or lies within its count, so no key has one
// where another key that agrees up to there ends.
constexpr std::size_t kHeadBytes = 16;

struct SortEntry {
    std::uint64_t head[2];
    std::uint64_t tailStart;
    std::uint32_t keyLength;
    std::uint32_t index;  // in the list as it was given
};

// The entry of the key at `key`, whose bytes past the head are moved to
// `key` itself: only they stay in the buffer.
SortEntry EntryOf(char* key, std::uint32_t keyLength, std::uint64_t keyStart, std::uint32_t index) {
    SortEntry entry{{0, 0}, keyStart, keyLength, index};
    for (std::size_t k = 0; k < kHeadBytes; ++k)
        entry.head[k / 8] =
            entry.head[k / 8] << 8 | (k < keyLength ? static_cast<unsigned char>(key[k]) : 0u);
    if (keyLength > kHeadBytes) std::memmove(key, key + kHeadBytes, keyLength - kHeadBytes);
    return entry;
}

std::size_t TailLength(const SortEntry& entry) {
    return entry.keyLength > kHeadBytes ? entry.keyLength - kHeadBytes : 0;
}

class EntryOrder {
  public:
    EntryOrder(const NameList& names, const char* keys) : names_(names), keys_(keys) {}

    bool operator()(const SortEntry& a, const SortEntry& b) const {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        // Past the heads: the rest of the keys, the shorter one padded as before.
        if (a.keyLength > kHeadBytes || b.keyLength > kHeadBytes) {
            const int order = rest(a).compare(rest(b));
            if (order != 0) return order < 0;
        }
        return names_[a.index] < names_[b.index];
    }

  private:
    std::string_view rest(const SortEntry& entry) const {
        return std::string_view(keys_ + entry.tailStart, TailLength(entry));
    }

    const NameList& names_;
    const char* keys_;
};

// Runs work(part) for every part, on the pool or else in turn, giving up
// between parts once a stop is requested. False when it gave up.
bool RunParts(WorkerPool* pool, int parts, const std::stop_token& stop,
              const std::function<void(int)>& work) {
    if (pool != nullptr) {
        pool->run(parts, work);
        return true;
    }
    for (int part = 0; part < parts; ++part) {
        if (stop.stop_requested()) return false;
        work(part);
    }
    return !stop.stop_requested();
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t aStart = i, bStart = j;
            while (aStart < a.size() && a[aStart] == '0') ++aStart;
            while (bStart < b.size() && b[bStart] == '0') ++bStart;
            size_t aEnd = aStart, bEnd = bStart;
            while (aEnd < a.size() && IsDigit(a[aEnd])) ++aEnd;
            while (bEnd < b.size() && IsDigit(b[bEnd])) ++bEnd;
            if (aEnd - aStart != bEnd - bStart) return aEnd - aStart < bEnd - bStart;
            const int digits = a.compare(aStart, aEnd - aStart, b, bStart, bEnd - bStart);
            if (digits != 0) return digits < 0;
            i = std::max(aEnd, aStart);
            j = std::max(bEnd, bStart);
            continue;
        }
        const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
        const auto cb = static_cast<unsigned char>(FoldCase(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    return a < b;
}

void SortNaturally(NameList& names, WorkerPool* pool, const std::stop_token& stop) {
    const std::size_t count = names.size();
    if (count < 2) return;
    // On a pool a share per thread, once there are enough names to pay for
    // the merge; alone, shares small enough that a stop is heeded at once.
    constexpr std::size_t kWorthSharing = 20'000;
    constexpr std::size_t kShareAlone = 1 << 16;
    const std::size_t shares =
        pool != nullptr ? (count < kWorthSharing ? 1 : static_cast<std::size_t>(pool->threads()))
                        : (count + kShareAlone - 1) / kShareAlone;
    const auto shareStart = [&](std::size_t share) { return count * share / shares; };

    // Each share's keys in its own stretch of one buffer, made here: a part
    // neither allocates nor throws. A key is written whole, but only the
    // bytes past its head stay, so names of the usual length touch next to
    // none of it.
    std::vector<std::size_t> keyStarts(shares + 1, 0);
    const auto measureShare = [&](int part) {
        const auto share = static_cast<std::size_t>(part);
        for (std::size_t i = shareStart(share); i < shareStart(share + 1); ++i)
            keyStarts[share + 1] += KeyRoom(names[i]);
    };
    if (!RunParts(pool, static_cast<int>(shares), stop, measureShare)) return;
    for (std::size_t share = 0; share < shares; ++share) keyStarts[share + 1] += keyStarts[share];
    LargeBuffer keys(keyStarts.back());
    LargeVector<SortEntry> entries(count);
    const EntryOrder order(names, keys.data());
    const auto sortShare = [&](int part) {
        const auto share = static_cast<std::size_t>(part);
        char* tail = keys.data() + keyStarts[share];
        for (std::size_t i = shareStart(share); i < shareStart(share + 1); ++i) {
            const auto length = static_cast<std::uint32_t>(WriteNaturalKey(names[i], tail) - tail);
            entries[i] = EntryOf(tail, length, static_cast<std::uint64_t>(tail - keys.data()),
                                 static_cast<std::uint32_t>(i));
            tail += TailLength(entries[i]);
        }
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(shareStart(share)),
                  entries.begin() + static_cast<std::ptrdiff_t>(shareStart(share + 1)), order);
    };
    if (!RunParts(pool, static_cast<int>(shares), stop, sortShare)) return;

    // The shares' sorted runs merged in one pass through a heap of their
    // fronts, straight into the new order: no second copy of the entries.
    struct Run {
        std::size_t next, end;
    };
    std::vector<Run> runs;
    for (std::size_t share = 0; share < shares; ++share)
        if (shareStart(share) < shareStart(share + 1))
            runs.push_back({shareStart(share), shareStart(share + 1)});
    const auto later = [&](const Run& a, const Run& b) {
        return order(entries[b.next], entries[a.next]);
    };
    std::make_heap(runs.begin(), runs.end(), later);
    LargeVector<std::uint32_t> sorted;
    sorted.reserve(count);
    while (!runs.empty()) {
        if (pool == nullptr && sorted.size() % kShareAlone == 0 && stop.stop_requested()) return;
        std::pop_heap(runs.begin(), runs.end(), later);
        Run& run = runs.back();
        sorted.push_back(entries[run.next].index);
        if (++run.next == run.end)
            runs.pop_back();
        else
            std::push_heap(runs.begin(), runs.end(), later);
    }
    names.reorder(sorted);
}

}  // namespace platform
