// The operation words of script lines in both languages: what an operation field means, and when a click
// into the parameter field picks a screen position.
#include "core/ScriptOperation.h"

#include <QTest>

#include <optional>

using namespace pinkeys;

// Lets a QVariant hold the optional, which the "op" column of operationOfAField_data and its
// QFETCH depend on. The macro has to stand outside any namespace and before the first use of the
// type there.
Q_DECLARE_METATYPE(std::optional<ScriptOp>)

class TestScriptOperation : public QObject {
    Q_OBJECT
private slots:
    void captions();
    void everyCaptionMeansItsOwnOperation();
    void operationOfAField_data();
    void operationOfAField();
    void asksForScreenPosition_data();
    void asksForScreenPosition();
};

// Compares whole lists, so the order of the captions is fixed as well as their wording.
void TestScriptOperation::captions() {
    QCOMPARE(ScriptOpCaptions(ScriptWords::Chinese),
             (QStringList{"运行程序", "按下键盘", "鼠标点击坐标", "打开文件/网址", "无操作"}));
    QCOMPARE(ScriptOpCaptions(ScriptWords::English),
             (QStringList{"Run program", "Press key", "Click at", "Open file/URL", "No operation"}));
}

// A line written in either window runs what it says: no caption or key word holds a key word of an
// operation tried before its own.
void TestScriptOperation::everyCaptionMeansItsOwnOperation() {
    for (const ScriptWords words : {ScriptWords::Chinese, ScriptWords::English}) {
        for (int i = 0; i < ScriptOpCount; ++i) {
            // Relies on the ScriptOp values running from 0 to ScriptOpCount - 1 without a gap.
            const auto op = static_cast<ScriptOp>(i);
            QCOMPARE(ScriptOpOf(ScriptOpCaption(op, words)), std::optional<ScriptOp>(op));
            // A key word can be shorter than its caption, so both are tried: "Open file" alone
            // already means OpenItem, while the caption reads "Open file/URL".
            QCOMPARE(ScriptOpOf(ScriptOpKeyWord(op, words)), std::optional<ScriptOp>(op));
        }
    }
}

void TestScriptOperation::operationOfAField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<std::optional<ScriptOp>>("op");
    // A typed empty optional, because a bare std::nullopt would not have the type of the column.
    const std::optional<ScriptOp> none;
    QTest::newRow("Chinese open by part of its caption") << "打开文件" << std::optional(ScriptOp::OpenItem);
    // "Earlier" means the order in which operations are tried, not the place in the text: 无操作
    // stands first here, yet RunProgram wins.
    QTest::newRow("Chinese earlier key word wins") << "无操作运行程序" << std::optional(ScriptOp::RunProgram);
    QTest::newRow("Chinese key word inside a longer text") << "请无操作吧" << std::optional(ScriptOp::NoOp);
    QTest::newRow("English open by part of its caption") << "Open file" << std::optional(ScriptOp::OpenItem);
    QTest::newRow("English earlier key word wins")
        << "No operation, Run program" << std::optional(ScriptOp::RunProgram);
    QTest::newRow("English key word inside a longer text")
        << "Double Click at" << std::optional(ScriptOp::ClickAt);
    QTest::newRow("English in any letter case") << "PRESS KEY" << std::optional(ScriptOp::PressKey);
    QTest::newRow("English lower case") << "open file/url" << std::optional(ScriptOp::OpenItem);
    // A Chinese key word decides before any English one, as it did before English words were known.
    QTest::newRow("Chinese before English") << "Run program 无操作" << std::optional(ScriptOp::NoOp);
    // The language outranks the place in the text too: "Press key" comes first, but the Chinese
    // word after it decides.
    QTest::newRow("Chinese key word among English words")
        << "Press key 打开文件" << std::optional(ScriptOp::OpenItem);
    QTest::newRow("part of an English caption is none") << "Open URL" << none;
    // Two blanks between the words: a key word must appear exactly, with its single blank.
    QTest::newRow("English words apart are none") << "Press  key" << none;
    // U+017F, the long s, folds to a plain s under Unicode case rules, so a fully case-insensitive
    // search would find "Press key" here. Folding ASCII letters alone does not.
    QTest::newRow("only ASCII letters fold") << QString::fromUtf8("Pre\u017Fs key") << none;
    QTest::newRow("part of a Chinese caption is none") << "网址" << none;
    QTest::newRow("empty") << "" << none;
}

void TestScriptOperation::operationOfAField() {
    QFETCH(QString, field);
    QFETCH(std::optional<ScriptOp>, op);
    QCOMPARE(ScriptOpOf(field), op);
}

void TestScriptOperation::asksForScreenPosition_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("asks");
    QTest::newRow("Chinese click") << "鼠标点击坐标" << true;
    // The word for the position is enough by itself; the rest of the click caption need not be
    // there.
    QTest::newRow("Chinese position word") << "坐标" << true;
    QTest::newRow("English click") << "Click at" << true;
    QTest::newRow("English click in lower case") << "click at" << true;
    QTest::newRow("Chinese program") << "运行程序" << false;
    QTest::newRow("English program") << "Run program" << false;
    QTest::newRow("English key") << "Press key" << false;
}

void TestScriptOperation::asksForScreenPosition() {
    QFETCH(QString, operation);
    QFETCH(bool, asks);
    QCOMPARE(AsksForScreenPosition(operation), asks);
}

QTEST_APPLESS_MAIN(TestScriptOperation)
#include "TestScriptOperation.moc"
