#pragma once

#include <QByteArray>

#include <vector>

namespace pinkeys {

// Cuts a byte stream into lines at '\n', a '\r' before it left off. A line longer than the limit is
// not kept: it gives one TooLong item, and its bytes are skipped up to its end, so that what is held
// stays within the limit whatever arrives.
class LineSplitter {
public:
    static constexpr int kMaxLineBytes = 8192;

    struct Item {
        enum class Kind { Line, TooLong };
        Kind kind = Kind::Line;
        QByteArray line;
        bool operator==(const Item&) const = default;
    };

    explicit LineSplitter(int maxLineBytes = kMaxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // The lines that `data` completes, in order.
    std::vector<Item> feed(const char* data, qsizetype size);
    // End of input: the last line when it had no line end.
    std::vector<Item> finish();
    qsizetype held() const { return pending_.size(); }

private:
    void take(QByteArray line, std::vector<Item>& items) const;

    int maxLineBytes_;
    QByteArray pending_;
    // Within a line found too long: its bytes up to the next line end are dropped.
    bool skipping_ = false;
};

} // namespace pinkeys
