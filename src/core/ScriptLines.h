#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <iterator>

namespace pinkeys {

// The lines of a script, held compactly enough for a script of a million lines: the characters of all
// lines in one text, each line followed by a line feed, and a few marks of where lines start (every
// 64th line, and every line that starts more than MarkSpan characters after the last mark), so that a
// line is found without reading more than MarkSpan characters besides itself.
//
// A line holds no CR or LF: a line given with them becomes that many lines, as a run and a saved file
// take it. Copies share the text until one of them changes; copies may be read and changed on
// different threads, each copy by one thread at a time.
class ScriptLines {
public:
    static constexpr qsizetype MarkSpan = 4096;

    ScriptLines() = default;
    // Each string is appended as by append().
    ScriptLines(const QStringList& lines);
    ScriptLines(std::initializer_list<QString> lines) : ScriptLines(QStringList(lines)) {}
    // Adopts text in which every line, the last one included, ends with a line feed and no CR appears
    // (the empty text has no lines).
    static ScriptLines fromLineFeedText(QString text);

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // The line at `index` (0 <= index < size()); valid until this object changes or goes.
    QStringView at(qsizetype index) const;
    QStringList toList() const;

    // Appends `line`, split at every CR LF, LF and CR into several lines (the empty text is one line).
    void append(QStringView line);
    void removeAt(qsizetype index);
    void clear();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QStringView;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QStringView;

        const_iterator() = default;
        QStringView operator*() const { return text_.sliced(start_, end_ - start_); }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return start_ == other.start_; }

    private:
        friend class ScriptLines;
        const_iterator(QStringView text, qsizetype start);
        QStringView text_;
        qsizetype start_ = 0;
        qsizetype end_ = 0;
    };
    // Reading from the first line to the last costs the length of the text once.
    const_iterator begin() const { return const_iterator(text_, 0); }
    const_iterator end() const { return const_iterator(text_, text_.size()); }

    friend bool operator==(const ScriptLines& a, const ScriptLines& b) {
        return a.count_ == b.count_ && a.text_ == b.text_;
    }

private:
    struct Mark {
        qsizetype line;
        qsizetype offset;
    };
    qsizetype startOf(qsizetype index) const;
    // Sets the marks of the lines after the first `kept` marks, which stay.
    void markFrom(qsizetype kept);
    void appendOne(QStringView line);

    QString text_;
    QList<Mark> marks_;
    qsizetype count_ = 0;
};

} // namespace pinkeys
