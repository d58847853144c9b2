#include "platform/picture/codecs/jpeg_row_shares.h"

#include <algorithm>
#include <cmath>

namespace platform::picture {

JpegRowShares::JpegRowShares(std::uint32_t rows, std::uint32_t step, int threads)
    : rows_(rows), step_(std::max<std::uint32_t>(step, 1)), threads_(std::max(threads, 1)) {
    bands_.reserve(static_cast<std::size_t>(threads_));
    bands_.push_back({0, rows_, 0});
}

std::uint32_t JpegRowShares::alignDown(double row) const {
    const double steps = std::floor(std::max(row, 0.0) / step_);
    return static_cast<std::uint32_t>(std::min(steps * step_, static_cast<double>(rows_)));
}

std::optional<std::uint32_t> JpegRowShares::firstStop() {
    const std::lock_guard lock(mutex_);
    const bool allHandedOut = std::all_of(
        bands_.begin(), bands_.end(), [](const Band& band) { return band.claimed == band.end; });
    const std::uint32_t stop = alignDown(static_cast<double>(rows_) / threads_);
    if (failed_ || allHandedOut || stop == 0) return std::nullopt;
    return stop;
}

std::optional<std::uint32_t> JpegRowShares::startAfter(std::uint32_t row) {
    const std::lock_guard lock(mutex_);
    if (failed_) return std::nullopt;
    if (starts_.empty() && row > 0) {
        // In the time this thread skipped `row` rows the first decoded
        // `claimed`: skipping a row costs c = claimed / row of decoding it.
        // All end together, at time t counted in rows decoded, when thread m
        // skips to its start s(m) and decodes t - c s(m) rows from there, up
        // to s(m + 1). So s(m) = t (1 + q + ... + q^(m-1)) with q = 1 - c,
        // and s(threads) = rows gives t.
        const double skipCost =
            std::clamp(static_cast<double>(bands_.front().claimed) / row, 0.0, 1.0);
        const double q = 1.0 - skipCost;
        std::vector<double> reach{0};  // reach[m] = 1 + q + ... + q^(m-1)
        for (int m = 0; m < threads_; ++m) reach.push_back(reach.back() * q + 1);
        for (int m = 1; m < threads_; ++m) {
            const std::uint32_t start = alignDown(rows_ * reach[static_cast<std::size_t>(m)] /
                                                  reach[static_cast<std::size_t>(threads_)]);
            starts_.push_back(std::max(start, row));
        }
    }
    if (startsGiven_ >= starts_.size()) return std::nullopt;
    // Where skipping costs as much as decoding, the first thread does it all.
    const std::uint32_t start = starts_[startsGiven_++];
    if (start >= rows_) return std::nullopt;
    return start;
}

std::optional<int> JpegRowShares::take(std::uint32_t row) {
    const std::lock_guard lock(mutex_);
    if (failed_) return std::nullopt;
    const auto within = std::find_if(bands_.begin(), bands_.end(), [row](const Band& band) {
        return band.start < row && row < band.end;
    });
    if (within == bands_.end() || within->claimed > row) return std::nullopt;
    const Band taken{row, within->end, row};
    within->end = row;
    bands_.push_back(taken);
    return static_cast<int>(bands_.size() - 1);
}

std::uint32_t JpegRowShares::next(int band, std::uint32_t row) {
    const std::lock_guard lock(mutex_);
    Band& rows = bands_[static_cast<std::size_t>(band)];
    if (failed_ || row >= rows.end) return row;
    rows.claimed = std::min(row + step_, rows.end);
    return rows.claimed;
}

void JpegRowShares::fail() {
    const std::lock_guard lock(mutex_);
    failed_ = true;
}

bool JpegRowShares::failed() {
    const std::lock_guard lock(mutex_);
    return failed_;
}

}  // namespace platform::picture
