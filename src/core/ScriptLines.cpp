#include "core/ScriptLines.h"

#include <algorithm>

namespace pinkeys {
namespace {

constexpr qsizetype LinesPerMark = 64;

} // namespace

ScriptLines::ScriptLines(const QStringList& lines) {
    for (const QString& line : lines)
        append(line);
}

ScriptLines ScriptLines::fromLineFeedText(QString text) {
    ScriptLines lines;
    // A last line without its line feed would not be counted: "a\nb" becomes "a\nb\n", two lines.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text.append(u'\n');
    lines.text_ = std::move(text);
    lines.count_ = QStringView(lines.text_).count(u'\n');
    lines.markFrom(0);
    return lines;
}

qsizetype ScriptLines::startOf(qsizetype index) const {
    const auto mark = std::upper_bound(marks_.begin(), marks_.end(), index,
                                       [](qsizetype line, const Mark& m) { return line < m.line; }) -
                      1;
    const QStringView text(text_);
    qsizetype start = mark->offset;
    for (qsizetype line = mark->line; line < index; ++line)
        start = text.indexOf(u'\n', start) + 1;
    return start;
}

QStringView ScriptLines::at(qsizetype index) const {
    Q_ASSERT(index >= 0 && index < count_);
    const qsizetype start = startOf(index);
    const QStringView text(text_);
    return text.sliced(start, text.indexOf(u'\n', start) - start);
}

QStringList ScriptLines::toList() const {
    QStringList lines;
    lines.reserve(count_);
    for (QStringView line : *this)
        lines.append(line.toString());
    return lines;
}

void ScriptLines::appendOne(QStringView line) {
    const qsizetype start = text_.size();
    // The first line gets its mark because 0 % 64 is 0, so last() is not called on an empty list.
    if (count_ % LinesPerMark == 0 || start - marks_.last().offset > MarkSpan)
        marks_.append({count_, start});
    text_.append(line);
    text_.append(u'\n');
    ++count_;
}

void ScriptLines::append(QStringView line) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c != u'\r' && c != u'\n')
            continue;
        appendOne(line.sliced(start, i - start));
        if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // What follows the last line end is a line even when it is empty: "a\n" gives "a" and "".
    appendOne(line.sliced(start));
}

void ScriptLines::removeAt(qsizetype index) {
    Q_ASSERT(index >= 0 && index < count_);
    const qsizetype start = startOf(index);
    const qsizetype end = QStringView(text_).indexOf(u'\n', start) + 1;
    text_.remove(start, end - start);
    --count_;
    // The marks of the lines before stay; those from here on are set again.
    const auto kept = std::lower_bound(marks_.begin(), marks_.end(), index,
                                       [](const Mark& m, qsizetype line) { return m.line < line; });
    markFrom(kept - marks_.begin());
    if (count_ == 0)
        clear();
}

void ScriptLines::clear() {
    text_ = QString();
    marks_ = QList<Mark>();
    count_ = 0;
}

void ScriptLines::markFrom(qsizetype kept) {
    marks_.resize(kept);
    if (count_ == 0)
        return;
    if (marks_.isEmpty())
        marks_.append({0, 0});
    const QStringView text(text_);
    qsizetype line = marks_.last().line;
    qsizetype start = marks_.last().offset;
    while (++line < count_) {
        start = text.indexOf(u'\n', start) + 1;
        if (line % LinesPerMark == 0 || start - marks_.last().offset > MarkSpan)
            marks_.append({line, start});
    }
    marks_.squeeze();
}

ScriptLines::const_iterator::const_iterator(QStringView text, qsizetype start)
    : text_(text), start_(start), end_(start < text.size() ? text.indexOf(u'\n', start) : start) {}

ScriptLines::const_iterator& ScriptLines::const_iterator::operator++() {
    // After the last line this is the size of the text, where end() stands.
    start_ = end_ + 1;
    end_ = start_ < text_.size() ? text_.indexOf(u'\n', start_) : start_;
    return *this;
}

} // namespace pinkeys
