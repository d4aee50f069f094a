/*
 * Turns chunks of any size into line items. Text that has no '\n' yet waits in pending_ between
 * calls to feed, and finish hands over what is left once the input ends. While skipping_ is set
 * nothing is stored.
 */
#include "devsim/LineSplitter.h"

#include <cstring>
#include <utility>

namespace pinkeys {

void LineSplitter::take(QByteArray line, std::vector<Item>& items) const {
    // Done before the length check, so a line of exactly the limit passes with or without its
    // '\r'.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > maxLineBytes_)
        items.push_back({Item::Kind::TooLong, {}});
    else
        items.push_back({Item::Kind::Line, std::move(line)});
}

std::vector<LineSplitter::Item> LineSplitter::feed(const char* data, qsizetype size) {
    std::vector<Item> items;
    for (qsizetype at = 0; at < size;) {
        const char* end = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
        const qsizetype length = end ? end - (data + at) : size - at;
        if (!skipping_)
            pending_.append(data + at, length);
        if (end) {
            if (!skipping_)
                take(std::move(pending_), items);
            // take was given the buffer by move, so it is emptied explicitly before the next line
            // is appended.
            pending_.clear();
            skipping_ = false;
            at += length + 1;
        } else {
            at += length;
        }
        // One byte more than the limit for the '\r' that may end the line.
        if (!skipping_ && pending_.size() > maxLineBytes_ + 1) {
            // Reported before the line end arrives; skipping_ keeps the same line from giving a
            // second item.
            items.push_back({Item::Kind::TooLong, {}});
            pending_.clear();
            skipping_ = true;
        }
    }
    return items;
}

std::vector<LineSplitter::Item> LineSplitter::finish() {
    std::vector<Item> items;
    if (!skipping_ && !pending_.isEmpty())
        take(std::move(pending_), items);
    pending_.clear();
    skipping_ = false;
    return items;
}

} // namespace pinkeys
