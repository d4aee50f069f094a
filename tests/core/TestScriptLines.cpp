// The compact list of a script's lines: line ends in given text, finding any line by its number in a
// large script with long lines, removal, and copies that share their text.
#include "core/ScriptLines.h"

#include <QTest>

using namespace pinkeys;

class TestScriptLines : public QObject {
    Q_OBJECT
private slots:
    void splitsAtLineEnds_data();
    void splitsAtLineEnds();
    void findsEveryLineOfALargeScript();
    void removesLines();
    void copiesShareUntilChanged();
    void adoptsLineFeedText();
};

void TestScriptLines::splitsAtLineEnds_data() {
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("lines as they are") << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("no lines") << QStringList{} << QStringList{};
    QTest::newRow("one empty line") << QStringList{""} << QStringList{""};
    QTest::newRow("LF and CR") << QStringList{"a\nb\rc"} << QStringList{"a", "b", "c"};
    QTest::newRow("CR LF is one line end") << QStringList{"a\r\nb"} << QStringList{"a", "b"};
    QTest::newRow("line end at the end") << QStringList{"a\r\n", "b"} << QStringList{"a", "", "b"};
}

void TestScriptLines::splitsAtLineEnds() {
    QFETCH(QStringList, given);
    QFETCH(QStringList, lines);
    const ScriptLines script(given);
    QCOMPARE(script.size(), lines.size());
    QCOMPARE(script.toList(), lines);
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(script.at(i).toString(), lines[i]);
}

namespace {

// Lines of every length from empty to well past the span between marks, some of them with characters
// outside the basic plane.
QStringList MixedLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const int length = (i % 97 == 0) ? 3 * ScriptLines::MarkSpan + i : (i * 7919) % 61;
        QString line = QString::number(i) + u'|';
        line += QString(length, QChar(u'a' + i % 26));
        if (i % 13 == 0)
            line += QString::fromUtf8("按下键盘 😀");
        lines << line;
    }
    return lines;
}

} // namespace

void TestScriptLines::findsEveryLineOfALargeScript() {
    const QStringList lines = MixedLines(5000);
    ScriptLines script;
    for (const QString& line : lines)
        script.append(line);
    QCOMPARE(script.size(), lines.size());
    // Backwards, so that no line is found by reading on from the one before.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        QCOMPARE(script.at(i).toString(), lines[i]);
    QCOMPARE(script.toList(), lines);
    QCOMPARE(ScriptLines(lines), script);
}

void TestScriptLines::removesLines() {
    QStringList lines = MixedLines(700);
    ScriptLines script(lines);
    for (qsizetype index : {qsizetype(0), qsizetype(64), qsizetype(96), qsizetype(350), lines.size() - 5,
                            qsizetype(1)}) {
        script.removeAt(index);
        lines.removeAt(index);
        QCOMPARE(script.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); i += 7)
            QCOMPARE(script.at(i).toString(), lines[i]);
        QCOMPARE(script.at(lines.size() - 1).toString(), lines.last());
    }
    // The same lines appended afresh give the same list.
    QCOMPARE(script, ScriptLines(lines));
    while (!script.isEmpty())
        script.removeAt(script.size() - 1);
    QCOMPARE(script, ScriptLines());
    script.append(u"again");
    QCOMPARE(script.toList(), QStringList{"again"});
}

void TestScriptLines::copiesShareUntilChanged() {
    const ScriptLines original(QStringList{"a", "b"});
    ScriptLines copy = original;
    copy.append(u"c");
    copy.removeAt(0);
    QCOMPARE(original.toList(), (QStringList{"a", "b"}));
    QCOMPARE(copy.toList(), (QStringList{"b", "c"}));
    copy.clear();
    QVERIFY(copy.isEmpty());
    QCOMPARE(original.size(), 2);
}

void TestScriptLines::adoptsLineFeedText() {
    QCOMPARE(ScriptLines::fromLineFeedText(QStringLiteral("a\n\nb\n")).toList(), (QStringList{"a", "", "b"}));
    QCOMPARE(ScriptLines::fromLineFeedText(QString()).size(), 0);
    const QStringList lines = MixedLines(300);
    QCOMPARE(ScriptLines::fromLineFeedText(lines.join(u'\n') + u'\n'), ScriptLines(lines));
    QCOMPARE(ScriptLines::fromLineFeedText(lines.join(u'\n') + u'\n').at(250).toString(), lines[250]);
}

QTEST_GUILESS_MAIN(TestScriptLines)
#include "TestScriptLines.moc"
