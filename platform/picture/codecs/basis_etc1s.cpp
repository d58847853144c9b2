#include "platform/picture/codecs/basis_etc1s.h"

#include <algorithm>

#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

// ETC1's intensity modifier tables: the smaller and the larger step.
constexpr std::array<std::array<int, 2>, 8> kIntensities = {
    {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}}};

// Endpoint prediction: one symbol gives 2 bits for each block of a 2 × 2
// group; one more symbol repeats the last one for a run of groups.
constexpr std::uint32_t kRepeatLastPrediction = 4 * 4 * 4 * 4;
constexpr std::uint32_t kMinPredictionRepeat = 3;
enum Prediction : std::uint32_t { kLeft = 0, kAbove = 1, kAboveLeftOrPrevious = 2, kDelta = 3 };

constexpr std::uint32_t kSelectorRunThreshold = 3;
constexpr std::uint32_t kLongSelectorRun = 63;  // a longer run's length follows

// Selectors recently used, kept roughly most recent first: a use of one moves
// it halfway to the front, and new ones go in from the middle on.
class SelectorHistory {
  public:
    explicit SelectorHistory(std::size_t size) : values_(size, 0), next_(size / 2) {}

    std::uint16_t use(std::size_t index) {
        if (index >= values_.size()) ThrowDamaged("an ETC1S selector past its history");
        const std::uint16_t value = values_[index];
        if (index) std::swap(values_[index / 2], values_[index]);
        return value;
    }
    void add(std::uint16_t value) {
        if (values_.empty()) return;
        values_[next_++] = value;
        if (next_ == values_.size()) next_ = values_.size() / 2;
    }

  private:
    std::vector<std::uint16_t> values_;
    std::size_t next_;
};

std::size_t DeltaModel(std::uint32_t previous) {
    return previous <= 9 ? 0 : previous <= 21 ? 1 : 2;
}

std::vector<std::array<QRgb, 4>> ReadEndpoints(std::string_view data, std::size_t count) {
    BasisBitReader in(data);
    const std::array<HuffmanTable, 3> colourDeltas = {
        HuffmanTable::Read(in), HuffmanTable::Read(in), HuffmanTable::Read(in)};
    const HuffmanTable intensityDeltas = HuffmanTable::Read(in);
    const bool grey = in.bits(1) != 0;
    std::vector<std::array<QRgb, 4>> palettes(count);
    std::uint32_t intensity = 0;
    std::array<std::uint32_t, 3> colour = {16, 16, 16};
    for (std::array<QRgb, 4>& palette : palettes) {
        intensity = (intensity + intensityDeltas.decode(in)) & 7;
        for (std::size_t c = 0; c < (grey ? 1u : 3u); ++c)
            colour[c] = (colour[c] + colourDeltas[DeltaModel(colour[c])].decode(in)) & 31;
        if (grey) colour[1] = colour[2] = colour[0];
        const auto [small, large] = kIntensities[intensity];
        const std::array<int, 4> modifiers = {-large, -small, small, large};
        for (std::size_t s = 0; s < 4; ++s) {
            const auto level = [&](std::uint32_t five) {
                const int base = int(five << 3 | five >> 2);
                return std::clamp(base + modifiers[s], 0, 255);
            };
            palette[s] = qRgb(level(colour[0]), level(colour[1]), level(colour[2]));
        }
    }
    return palettes;
}

std::vector<std::uint32_t> ReadSelectors(std::string_view data, std::size_t count) {
    BasisBitReader in(data);
    if (in.bits(2) != 0) ThrowDamaged("ETC1S selectors of an unknown kind");
    const bool raw = in.bits(1) != 0;
    std::vector<std::uint32_t> selectors(count);
    if (raw) {
        for (std::uint32_t& selector : selectors) selector = in.bits(32);
        return selectors;
    }
    const HuffmanTable deltas = HuffmanTable::Read(in);
    std::uint32_t previous = in.bits(32);
    selectors[0] = previous;
    for (std::size_t i = 1; i < count; ++i) {
        std::uint32_t next = 0;
        for (int row = 0; row < 4; ++row) {
            const std::uint32_t delta = deltas.decode(in);
            if (delta > 0xff) ThrowDamaged("an ETC1S selector delta past a byte");
            next |= delta << (8 * row);
        }
        previous = selectors[i] = previous ^ next;
    }
    return selectors;
}

}  // namespace

Etc1sCodebooks::SliceTables Etc1sCodebooks::ReadSliceTables(std::string_view tableData) {
    BasisBitReader in(tableData);
    HuffmanTable predictions = HuffmanTable::Read(in);
    HuffmanTable deltas = HuffmanTable::Read(in);
    HuffmanTable selectors = HuffmanTable::Read(in);
    HuffmanTable runs = HuffmanTable::Read(in);
    const std::uint32_t historySize = in.bits(13);
    return {std::move(predictions), std::move(deltas), std::move(selectors), std::move(runs),
            historySize};
}

Etc1sCodebooks::Etc1sCodebooks(std::string_view endpointData, std::size_t endpointCount,
                               std::string_view selectorData, std::size_t selectorCount,
                               std::string_view tableData)
    : palettes_(endpointCount ? ReadEndpoints(endpointData, endpointCount)
                              : std::vector<std::array<QRgb, 4>>{}),
      selectors_(selectorCount ? ReadSelectors(selectorData, selectorCount)
                               : std::vector<std::uint32_t>{}),
      tables_(ReadSliceTables(tableData)) {
    if (palettes_.empty() || selectors_.empty()) ThrowDamaged("ETC1S without codebooks");
}

std::vector<Etc1sBlock> Etc1sCodebooks::decodeSlice(std::string_view slice, int blocksAcross,
                                                    int blocksDown,
                                                    const std::vector<Etc1sBlock>* previous) const {
    const std::size_t across = std::size_t(blocksAcross);
    if (previous && previous->size() != across * std::size_t(blocksDown))
        ThrowDamaged("an ETC1S P-frame of another size");
    const std::uint32_t endpointCount = std::uint32_t(palettes_.size());
    const std::uint32_t selectorCount = std::uint32_t(selectors_.size());
    const std::uint32_t runSymbol = selectorCount + tables_.selectorHistorySize;

    BasisBitReader in(slice);
    std::vector<Etc1sBlock> blocks(across * std::size_t(blocksDown));
    SelectorHistory history(tables_.selectorHistorySize);
    // Each group's predictions for its lower two blocks, kept for the odd row.
    std::vector<std::uint32_t> lowerPredictions((across + 1) / 2, 0);
    std::uint32_t predictions = 0, lastPredictionSymbol = 0, predictionRepeats = 0;
    std::uint32_t selectorRun = 0;
    std::uint32_t lastEndpoint = 0;

    for (std::size_t by = 0; by < std::size_t(blocksDown); ++by)
        for (std::size_t bx = 0; bx < across; ++bx) {
            if (bx % 2 == 0) {
                if (by % 2 == 1) {
                    predictions = lowerPredictions[bx / 2];
                } else {
                    if (predictionRepeats) {
                        --predictionRepeats;
                        predictions = lastPredictionSymbol;
                    } else {
                        predictions = tables_.endpointPredictions.decode(in);
                        if (predictions == kRepeatLastPrediction) {
                            predictionRepeats = in.chunked(5) + kMinPredictionRepeat - 1;
                            predictions = lastPredictionSymbol;
                        } else if (predictions > kRepeatLastPrediction) {
                            ThrowDamaged("an ETC1S endpoint prediction past its alphabet");
                        } else {
                            lastPredictionSymbol = predictions;
                        }
                    }
                    lowerPredictions[bx / 2] = predictions >> 4;
                }
            }
            const std::uint32_t prediction = predictions & 3;
            predictions >>= 2;

            Etc1sBlock& block = blocks[by * across + bx];
            const Etc1sBlock* above = by ? &blocks[(by - 1) * across + bx] : nullptr;
            bool selectorDone = false;
            switch (prediction) {
                case kLeft:
                    block.endpoint = std::uint16_t(lastEndpoint);
                    break;
                case kAbove:
                    if (!above) ThrowDamaged("an ETC1S block predicted from above the slice");
                    block.endpoint = above->endpoint;
                    break;
                case kAboveLeftOrPrevious:
                    if (previous) {
                        block = (*previous)[by * across + bx];
                        selectorDone = true;
                    } else {
                        if (!above || bx == 0)
                            ThrowDamaged("an ETC1S block predicted from outside the slice");
                        block.endpoint = blocks[(by - 1) * across + bx - 1].endpoint;
                    }
                    break;
                default: {
                    std::uint32_t endpoint = tables_.endpointDeltas.decode(in) + lastEndpoint;
                    if (endpoint >= endpointCount) endpoint -= endpointCount;
                    if (endpoint >= endpointCount)
                        ThrowDamaged("an ETC1S endpoint past its codebook");
                    block.endpoint = std::uint16_t(endpoint);
                }
            }
            lastEndpoint = block.endpoint;
            if (selectorDone) continue;

            std::uint32_t symbol;
            if (selectorRun > 0) {
                --selectorRun;
                symbol = selectorCount;
            } else {
                symbol = tables_.selectors.decode(in);
                if (symbol == runSymbol) {
                    const std::uint32_t run = tables_.selectorRuns.decode(in);
                    selectorRun =
                        (run == kLongSelectorRun ? in.chunked(8) : run) + kSelectorRunThreshold - 1;
                    symbol = selectorCount;
                } else if (symbol > runSymbol) {
                    ThrowDamaged("an ETC1S selector past its alphabet");
                }
            }
            if (symbol >= selectorCount) {
                block.selector = history.use(symbol - selectorCount);
            } else {
                block.selector = std::uint16_t(symbol);
                history.add(block.selector);
            }
            if (block.selector >= selectorCount)
                ThrowDamaged("an ETC1S selector past its codebook");
        }
    return blocks;
}

Texels Etc1sCodebooks::texels(Etc1sBlock block) const {
    const std::array<QRgb, 4>& palette = palettes_[block.endpoint];
    const std::uint32_t selector = selectors_[block.selector];
    Texels texels{};
    for (std::size_t i = 0; i < 16; ++i) texels[i] = palette[selector >> (2 * i) & 3];
    return texels;
}

}  // namespace platform::picture
