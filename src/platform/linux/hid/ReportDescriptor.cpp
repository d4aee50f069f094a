/*
 * Walks the items of a report descriptor and adds up the bits of each report, kept apart by kind
 * and report ID; the largest total of a kind gives its length. Global items set the size, count
 * and ID that apply to the main items after them, and Push and Pop save and restore these three
 * together. Bad input clears `wellFormed`, but the totals gathered so far still give the lengths.
 */
#include "platform/linux/hid/ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pinkeys {

namespace {

// Item types and tags of the short items that matter for report sizes (HID 1.11, 6.2.2).
constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;
constexpr unsigned kTagInput = 0x8;
constexpr unsigned kTagOutput = 0x9;
constexpr unsigned kTagCollection = 0xA;
constexpr unsigned kTagFeature = 0xB;
constexpr unsigned kTagEndCollection = 0xC;
constexpr unsigned kTagReportSize = 0x7;
constexpr unsigned kTagReportId = 0x8;
constexpr unsigned kTagReportCount = 0x9;
constexpr unsigned kTagPush = 0xA;
constexpr unsigned kTagPop = 0xB;
constexpr std::uint8_t kLongItemPrefix = 0xFE;

// These index the first dimension of bits_.
constexpr int kInput = 0;
constexpr int kOutput = 1;
constexpr int kFeature = 2;

struct GlobalState {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

// Compares with the maximum less b, because a + b itself would already have wrapped. The result
// stops at the maximum.
constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

// Good for one run only, since totals, stack and flags are not reset; parse() makes a new one each
// time.
class Parser {
public:
    ReportDescriptor run(const std::uint8_t* data, std::size_t size) {
        std::size_t pos = 0;
        while (pos < size) {
            const std::uint8_t prefix = data[pos];
            if (prefix == kLongItemPrefix) {
                // bDataSize and bLongItemTag follow; no long item is defined, so skip it whole.
                if (size - pos < 3 || size - pos - 3 < data[pos + 1]) {
                    result_.wellFormed = false;
                    break;
                }
                // Three bytes of prefix, size and tag, then the data: a size byte of 5 moves on by
                // 8.
                pos += 3 + std::size_t{data[pos + 1]};
                continue;
            }
            // The low two bits give the data size, where 3 stands for four bytes.
            const std::size_t dataSize = (prefix & 3u) == 3u ? 4 : (prefix & 3u);
            // pos is below size here, so the subtraction cannot wrap.
            if (size - pos - 1 < dataSize) {
                result_.wellFormed = false;
                break;
            }
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < dataSize; ++i) {
                // Data is little-endian: the bytes 0x34 0x12 give 0x1234.
                value |= std::uint32_t{data[pos + 1 + i]} << (8 * i);
            }
            // The prefix 0x75 splits into tag 7, type 1 and size 1, so the bytes 0x75 0x08 set the
            // report size to 8.
            shortItem((prefix >> 2) & 3u, (prefix >> 4) & 0xFu, value);
            pos += 1 + dataSize;
        }
        if (collectionDepth_ != 0) {
            result_.wellFormed = false;
        }
        result_.inputReportLength = lengthOf(kInput);
        result_.outputReportLength = lengthOf(kOutput);
        result_.featureReportLength = lengthOf(kFeature);
        return result_;
    }

private:
    void shortItem(unsigned type, unsigned tag, std::uint32_t value) {
        if (type == kTypeMain) {
            mainItem(tag);
        } else if (type == kTypeGlobal) {
            globalItem(tag, value);
        }
        // Local and reserved items do not change sizes.
    }

    // The item's flags are not needed: constant padding takes up bits in a report just as data
    // does.
    void mainItem(unsigned tag) {
        switch (tag) {
        case kTagInput:
            addBits(kInput);
            break;
        case kTagOutput:
            addBits(kOutput);
            break;
        case kTagFeature:
            addBits(kFeature);
            break;
        case kTagCollection:
            ++collectionDepth_;
            break;
        case kTagEndCollection:
            // The depth is unsigned, so taking one from zero would wrap to a huge value.
            if (collectionDepth_ == 0) {
                result_.wellFormed = false;
            } else {
                --collectionDepth_;
            }
            break;
        default:
            break;
        }
    }

    void globalItem(unsigned tag, std::uint32_t value) {
        switch (tag) {
        case kTagReportSize:
            state_.reportSize = value;
            break;
        case kTagReportCount:
            state_.reportCount = value;
            break;
        case kTagReportId:
            if (value == 0 || value > 255) {
                result_.wellFormed = false;
            }
            // Stored even when invalid: fields after an ID above 255 are left out by addBits()
            // until another ID or a Pop replaces it, while 0 counts in slot 0.
            state_.reportId = value;
            result_.usesReportIds = true;
            break;
        case kTagPush:
            if (stackDepth_ == ReportDescriptor::kMaxPushDepth) {
                result_.wellFormed = false;
            } else {
                stack_[static_cast<std::size_t>(stackDepth_++)] = state_;
            }
            break;
        case kTagPop:
            if (stackDepth_ == 0) {
                result_.wellFormed = false;
            } else {
                state_ = stack_[static_cast<std::size_t>(--stackDepth_)];
            }
            break;
        default:
            break;
        }
    }

    void addBits(int kind) {
        // Keeps the index inside the 256 slots.
        if (state_.reportId > 255) {
            return;
        }
        std::uint64_t& total = bits_[static_cast<std::size_t>(kind)][state_.reportId];
        // Main items of one report add up: 6 fields of 8 bits and then 4 of 1 bit make 52. The
        // product of two 32-bit values fits in 64 bits, so only the sum needs the saturating form.
        total = saturatingAdd(total, std::uint64_t{state_.reportSize} * state_.reportCount);
    }

    int lengthOf(int kind) {
        const auto& perId = bits_[static_cast<std::size_t>(kind)];
        const std::uint64_t maxBits = *std::max_element(perId.begin(), perId.end());
        if (maxBits == 0) {
            return 0;
        }
        // 52 bits give 1 + 6 + 1 = 8 bytes and 64 bits give 1 + 8 + 0 = 9. Adding 7 before
        // dividing could overflow on a saturated total.
        const std::uint64_t bytes = 1 + maxBits / 8 + (maxBits % 8 != 0 ? 1 : 0);
        if (bytes > std::uint64_t{ReportDescriptor::kMaxReportLength}) {
            result_.wellFormed = false;
            return ReportDescriptor::kMaxReportLength;
        }
        return static_cast<int>(bytes);
    }

    ReportDescriptor result_;
    GlobalState state_;
    std::array<GlobalState, ReportDescriptor::kMaxPushDepth> stack_{};
    int stackDepth_ = 0;
    std::uint64_t collectionDepth_ = 0;
    // Bit totals by kind and report ID; slot 0 takes the fields of a descriptor that has no report
    // IDs.
    std::array<std::array<std::uint64_t, 256>, 3> bits_{};
};

} // namespace

ReportDescriptor ReportDescriptor::parse(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr) {
        size = 0;
    }
    return Parser().run(data, size);
}

} // namespace pinkeys
