/*
 * Feeds one byte stream to a LineSplitter in small pieces and traps unless the collected items
 * equal those of a plain split of the whole stream. Two leading bytes choose the piece size and
 * the line limit.
 */
#include "devsim/LineSplitter.h"

#include <QByteArrayList>

#include <cstddef>
#include <cstdint>

using namespace pinkeys;
using Item = LineSplitter::Item;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // 1 to 33 bytes a piece: a first byte of 40 gives 40 % 33 + 1 = 8.
    const qsizetype chunk = data[0] % 33 + 1;
    const int limit = data[1] % 64 + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    LineSplitter splitter(limit);
    std::vector<Item> got;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const auto items = splitter.feed(stream.constData() + at, std::min(chunk, stream.size() - at));
        got.insert(got.end(), items.begin(), items.end());
        // What is held stays within the limit whatever arrives.
        if (splitter.held() > limit + 1)
            __builtin_trap();
    }
    const auto last = splitter.finish();
    got.insert(got.end(), last.begin(), last.end());

    // The same lines as cutting the whole stream at once, whatever the chunks.
    std::vector<Item> expected;
    QList<QByteArray> lines = stream.split('\n');
    // A stream that is empty or ends in '\n' splits with an empty last element, which is not a
    // line.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray line : lines) {
        // One '\r' goes before the length is measured: with limit 3, "abc\r" is still a Line.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > limit)
            expected.push_back({Item::Kind::TooLong, {}});
        else
            expected.push_back({Item::Kind::Line, line});
    }
    if (got != expected)
        __builtin_trap();
    return 0;
}
