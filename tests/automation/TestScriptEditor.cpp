// The script editor on its page, driven through its widgets: composing, deleting, clearing, the
// operation's default parameter, loading and saving files through the file dialogs, and the names of
// the keys typed into the parameter field.
#include "AutomationRig.h"
#include "AutomationTests.h"

#include "app/PinkeysApplication.h"
#include "core/ScriptFile.h"
#include "ui/ScriptList.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace pinkeys {
namespace {

// The rig with the application's error box going to the rig's dialogs.
struct EditorRig : AutomationRig {
    // Clearing the log drops what was logged while the rig was built, so a test can compare the
    // whole log with what its own actions produce. typedKeysAreNamed and
    // operationSetsItsDefaultParameter rely on that.
    EditorRig() {
        app()->setErrorDialogs(&dialogs);
        log.clear();
    }
    // The application outlives the rig, so it must let go of the pointer to the rig's dialogs.
    // This body runs before the base class destroys its members, so the application does not keep
    // a pointer to dialogs that are gone.
    ~EditorRig() { app()->setErrorDialogs(nullptr); }
    // The cast gives null unless the running application object is a PinkeysApplication. The
    // constructor uses the result directly, so one must exist before a rig is made.
    static PinkeysApplication* app() {
        return qobject_cast<PinkeysApplication*>(QCoreApplication::instance());
    }
    // Takes the lines from the list widget itself and not from the display data of its model,
    // which is shortened for long lines; longLinesShowCutAndStayWhole compares the two.
    QStringList lines() const { return form.ListBox1->lines().toList(); }
    // Lets a handler's error reach the error box.
    static void settle() {
        // Several rounds, so that an event posted while another is handled gets its turn too. The
        // number is fixed because callers also use this where no error is expected, and there is
        // then nothing to wait for.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// cannot pass for an empty one and the failed comparison shows what happened.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because a failing QVERIFY leaves the function with a plain return. The QFile closes
// at the end of the scope, which writes out its buffer, so a load started afterwards finds the
// whole content.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The five lines in the list of a newly built form, as startState checks. The other tests take
// them as the state before their own change, so a different start script has to be entered here
// too.
const QStringList StartLines{QStringLiteral("运行程序 |notepad|2000"), QStringLiteral("按下键盘 |a|100"),
                             QStringLiteral("按下键盘 |[ENTER]|100"),
                             QStringLiteral("鼠标点击坐标 |333,290|1"),
                             QStringLiteral("打开文件/网址 |https://www.example.com|100")};

} // namespace

// Each test builds its own EditorRig, so no list, log or queued file name passes from one to the
// next. Qt Test calls a function ending in _data first and then runs its test once per row.
class TestScriptEditor : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void addAppendsTheComposedLine_data();
    void addAppendsTheComposedLine();
    void deleteAndClear();
    void operationSetsItsDefaultParameter_data();
    void operationSetsItsDefaultParameter();
    void typedOperationClearsTheParameter();
    void saveAndLoadRoundTrip();
    void loadReadsAnyLineEnd_data();
    void loadReadsAnyLineEnd();
    void invalidGbkLoadsTheOtherLines();
    void longLinesShowCutAndStayWhole();
    void cancelledDialogsChangeNothing();
    void fileErrorsGoToTheErrorBox();
    void typedKeysAreNamed();
};

void TestScriptEditor::startState() {
    EditorRig rig;
    QCOMPARE(rig.lines(), StartLines);
    QCOMPARE(rig.form.cbbOp->currentText(), QStringLiteral("鼠标点击坐标"));
    // The combo box shows the name of an operation although no item is selected: the text stands
    // in the edit field alone. Code that goes by the index must therefore cope with -1 from the
    // start.
    QCOMPARE(rig.form.cbbOp->currentIndex(), -1);
    QCOMPARE(rig.form.edtpara->text(), QStringLiteral("0,0"));
    QCOMPARE(rig.form.edtDelay->text(), QStringLiteral("1000"));
}

void TestScriptEditor::addAppendsTheComposedLine_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("line");
    // A line is the operation, a blank, a bar, the parameter, a bar and the delay. There is no
    // blank around the second bar, and empty fields keep both bars, so "abc" with nothing else
    // becomes "abc ||".
    QTest::newRow("key F5") << QStringLiteral("按下键盘") << "[F5]"
                            << "200" << QStringLiteral("按下键盘 |[F5]|200");
    QTest::newRow("typed operation, empty fields") << "abc"
                                                   << ""
                                                   << ""
                                                   << "abc ||";
    QTest::newRow("start state") << QStringLiteral("鼠标点击坐标") << "0,0"
                                 << "1000" << QStringLiteral("鼠标点击坐标 |0,0|1000");
}

void TestScriptEditor::addAppendsTheComposedLine() {
    QFETCH(QString, operation);
    QFETCH(QString, parameter);
    QFETCH(QString, delay);
    QFETCH(QString, line);
    EditorRig rig;
    // Set before the parameter, because a change of the operation can replace the parameter's
    // text, as typedOperationClearsTheParameter shows.
    rig.form.cbbOp->setEditText(operation);
    rig.form.edtpara->setText(parameter);
    rig.form.edtDelay->setText(delay);
    QTest::mouseClick(rig.form.Button3, Qt::LeftButton);
    QCOMPARE(rig.lines(), StartLines + QStringList{line});
    // The composer keeps its contents.
    QCOMPARE(rig.form.cbbOp->currentText(), operation);
    QCOMPARE(rig.form.edtpara->text(), parameter);
    QCOMPARE(rig.form.edtDelay->text(), delay);
}

void TestScriptEditor::deleteAndClear() {
    EditorRig rig;
    // No row is selected in a new form, so this click must leave the list as it is.
    QTest::mouseClick(rig.form.btndel, Qt::LeftButton);
    QCOMPARE(rig.lines(), StartLines);

    rig.form.ListBox1->setCurrentRow(1);
    QTest::mouseClick(rig.form.btndel, Qt::LeftButton);
    QStringList expected = StartLines;
    expected.removeAt(1);
    QCOMPARE(rig.lines(), expected);
    // Nothing is selected after a removal, so a second click removes nothing.
    QTest::mouseClick(rig.form.btndel, Qt::LeftButton);
    QCOMPARE(rig.lines(), expected);

    QTest::mouseClick(rig.form.btnClr, Qt::LeftButton);
    QCOMPARE(rig.lines(), QStringList{});
    // Clearing a list that is already empty must do no harm. The check at the end shows that
    // neither deleting nor clearing asks a question.
    QTest::mouseClick(rig.form.btnClr, Qt::LeftButton);
    QCOMPARE(rig.lines(), QStringList{});
    QVERIFY(rig.dialogs.boxes().empty());
}

void TestScriptEditor::operationSetsItsDefaultParameter_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("hint");
    // The index is the position in the combo box's list. The field holds "0,0" before the pick, so
    // the two rows with an empty parameter prove that the old text is removed. Picking the key
    // operation is the one case that also logs the hint about bracketed names.
    QTest::newRow("run program") << 0 << QStringLiteral("c:\\Windows\\System32\\calc.exe") << false;
    QTest::newRow("press key") << 1 << "a" << true;
    QTest::newRow("click") << 2 << "100,100" << false;
    QTest::newRow("open item") << 3 << "" << false;
    QTest::newRow("no operation") << 4 << "" << false;
}

void TestScriptEditor::operationSetsItsDefaultParameter() {
    QFETCH(int, index);
    QFETCH(QString, parameter);
    QFETCH(bool, hint);
    EditorRig rig;
    QComboBox* combo = rig.form.cbbOp;
    // The user picks the item from the list.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = view->model()->index(index, 0);
    // The item's rectangle is given in viewport coordinates, so the item has to be scrolled into
    // view first, or the click could land outside the visible part of the popup.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentIndex(), index);
    QCOMPARE(rig.form.edtpara->text(), parameter);
    QCOMPARE(rig.log, hint ? QStringList{QStringLiteral("特殊按键 参数请用中括号括起来如[F10]  [ENTER]")}
                           : QStringList{});
}

void TestScriptEditor::typedOperationClearsTheParameter() {
    EditorRig rig;
    // Selecting the item from code logs no hint, unlike the pick from the popup in the test above;
    // the empty log at the end depends on that. The parameter is then set to "x", so that it is
    // the typing that has to clear it.
    rig.form.cbbOp->setCurrentIndex(1);
    rig.form.edtpara->setText(QStringLiteral("x"));
    rig.form.cbbOp->lineEdit()->clear();
    QTest::keyClicks(rig.form.cbbOp->lineEdit(), QStringLiteral("foo"));
    QCOMPARE(rig.form.cbbOp->currentText(), QStringLiteral("foo"));
    QCOMPARE(rig.form.edtpara->text(), QString());
    QVERIFY(rig.log.isEmpty());
}

void TestScriptEditor::saveAndLoadRoundTrip() {
    EditorRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath("start.txt");
    rig.dialogs.queueFileName(path);
    QTest::mouseClick(rig.form.btnsavesc, Qt::LeftButton);
    EditorRig::settle();
    const QByteArray bytes = ReadAll(path);
    QCOMPARE(bytes, EncodeScriptFile(StartLines));
    // Literal bytes, so that the encoding is checked without relying on EncodeScriptFile, which
    // the comparison above uses. The file has to start with the first line in GBK and end its
    // lines with CR LF, the last one included.
    QVERIFY(bytes.startsWith("\xd4\xcb\xd0\xd0\xb3\xcc\xd0\xf2 |notepad|2000\r\n"));
    QVERIFY(bytes.endsWith("|100\r\n"));

    // Saving again replaces the file without a question.
    QTest::mouseClick(rig.form.btnClr, Qt::LeftButton);
    // One short line in place of five: if the second save wrote over the old file without cutting
    // it, the rest of the former content would remain and the comparison would fail.
    rig.form.ListBox1->addItem(QStringLiteral("无操作 ||1"));
    rig.dialogs.queueFileName(path);
    QTest::mouseClick(rig.form.btnsavesc, Qt::LeftButton);
    EditorRig::settle();
    QCOMPARE(ReadAll(path), EncodeScriptFile({QStringLiteral("无操作 ||1")}));
    QVERIFY(rig.dialogs.texts(ScriptedDialogs::Kind::YesNo).empty());

    const QString startPath = dir.filePath("copy.txt");
    WriteAll(startPath, EncodeScriptFile(StartLines));
    rig.dialogs.queueFileName(startPath);
    QTest::mouseClick(rig.form.btnload, Qt::LeftButton);
    QVERIFY(rig.finishLoading());
    // The list held one other line before the load, so equality with the start lines shows that
    // loading replaces the list and does not append to it.
    QCOMPARE(rig.lines(), StartLines);
    QVERIFY(rig.dialogs.texts(ScriptedDialogs::Kind::Error).empty());
}

void TestScriptEditor::loadReadsAnyLineEnd_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb") << QStringList{"a", "b"};
    QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
    // The length is given because the text has a zero byte in the middle, where a plain C string
    // would stop. The 8 bytes are a, CR, LF, b, zero, c, CR, LF; what follows the zero is dropped,
    // which leaves "a" and "b".
    QTest::newRow("zero byte ends the text") << QByteArray("a\r\nb\0c\r\n", 8) << QStringList{"a", "b"};
    // No bytes give no lines, and not a single empty one.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestScriptEditor::loadReadsAnyLineEnd() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    EditorRig rig;
    QTemporaryDir dir;
    WriteAll(dir.filePath("s.txt"), bytes);
    rig.dialogs.queueFileName(dir.filePath("s.txt"));
    QTest::mouseClick(rig.form.btnload, Qt::LeftButton);
    // The list may be compared only after the load has finished, which the click alone does not
    // guarantee.
    QVERIFY(rig.finishLoading());
    QCOMPARE(rig.lines(), lines);
}

void TestScriptEditor::invalidGbkLoadsTheOtherLines() {
    EditorRig rig;
    QTemporaryDir dir;
    // A lead byte without its trail byte, and bytes that GBK does not use.
    WriteAll(dir.filePath("bad.txt"), QByteArray("ok1\r\n\x81\r\n\xff\xfe\x80\r\nok2\r\n"));
    rig.dialogs.queueFileName(dir.filePath("bad.txt"));
    QTest::mouseClick(rig.form.btnload, Qt::LeftButton);
    QVERIFY(rig.finishLoading());
    const QStringList lines = rig.lines();
    // Four lines, because the bad bytes must not swallow a line end: the lone lead byte stands
    // right before a CR, which has to count as the end of that line and not as its trail byte. How
    // the two bad lines read is left open.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.first(), QStringLiteral("ok1"));
    QCOMPARE(lines.last(), QStringLiteral("ok2"));
    QVERIFY(rig.dialogs.texts(ScriptedDialogs::Kind::Error).empty());
}

// A line of a megabyte is shown cut in the list (laying it out would hold the window) and is loaded,
// saved and run whole.
void TestScriptEditor::longLinesShowCutAndStayWhole() {
    EditorRig rig;
    QTemporaryDir dir;
    const QString longLine = QStringLiteral("按下键盘 |") + QString(1024 * 1024, u'x') + QStringLiteral("|0");
    const QStringList lines{longLine, QStringLiteral("无操作 ||0")};
    const QByteArray bytes = EncodeScriptFile(lines);
    WriteAll(dir.filePath("long.txt"), bytes);
    rig.dialogs.queueFileName(dir.filePath("long.txt"));
    QTest::mouseClick(rig.form.btnload, Qt::LeftButton);
    QVERIFY(rig.finishLoading());
    QCOMPARE(rig.lines(), lines);
    QAbstractItemModel* model = rig.form.ListBox1->model();
    const QString shown = model->index(0, 0).data().toString();
    // The cut text is ShownCharacters long, plus one character for the ellipsis that marks the
    // cut. The short second line is shown as it is.
    QCOMPARE(shown.size(), ScriptListModel::ShownCharacters + 1);
    QVERIFY(shown.startsWith(QStringLiteral("按下键盘 |xxx")));
    QVERIFY(shown.endsWith(QStringLiteral("x…")));
    QCOMPARE(model->index(1, 0).data().toString(), lines[1]);

    rig.dialogs.queueFileName(dir.filePath("again.txt"));
    QTest::mouseClick(rig.form.btnsavesc, Qt::LeftButton);
    EditorRig::settle();
    QCOMPARE(ReadAll(dir.filePath("again.txt")), bytes);
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QVERIFY(rig.log.contains(longLine));
    // A parameter without brackets types its first character, so a megabyte of x gives one press
    // of 0x58. The second line does nothing and waits for 0 ms.
    QCOMPARE(rig.input.texts(), (QStringList{"down 0x58", "up 0x58"}));
}

void TestScriptEditor::cancelledDialogsChangeNothing() {
    EditorRig rig;
    // No file name was queued, so the scripted dialogs answer as if the user had cancelled. The
    // boxes counted below prove that both dialogs were really opened.
    QTest::mouseClick(rig.form.btnload, Qt::LeftButton);
    QTest::mouseClick(rig.form.btnsavesc, Qt::LeftButton);
    EditorRig::settle();
    QCOMPARE(rig.lines(), StartLines);
    QCOMPARE(rig.dialogs.boxes().size(), 2u);
    QCOMPARE(rig.dialogs.boxes()[0].kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(rig.dialogs.boxes()[1].kind, ScriptedDialogs::Kind::SaveFile);
}

void TestScriptEditor::fileErrorsGoToTheErrorBox() {
    EditorRig rig;
    QTemporaryDir dir;
    const QString missing = dir.filePath("none.txt");
    rig.dialogs.queueFileName(missing);
    QTest::mouseClick(rig.form.btnload, Qt::LeftButton);
    QVERIFY(rig.finishLoading());
    auto errors = rig.dialogs.texts(ScriptedDialogs::Kind::Error);
    QCOMPARE(errors.size(), 1u);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Cannot open file ") + missing), qPrintable(errors[0]));
    // The failed load leaves the former lines in the list.
    QCOMPARE(rig.lines(), StartLines);

    // A save into a folder that does not exist writes nothing.
    const QString nowhere = dir.filePath("no/such/folder/s.txt");
    rig.dialogs.queueFileName(nowhere);
    QTest::mouseClick(rig.form.btnsavesc, Qt::LeftButton);
    EditorRig::settle();
    errors = rig.dialogs.texts(ScriptedDialogs::Kind::Error);
    // The recorded texts add up over the test, so the error of the save is the second one, after
    // that of the load.
    QCOMPARE(errors.size(), 2u);
    QVERIFY2(errors[1].startsWith(QStringLiteral("Cannot create file ") + nowhere), qPrintable(errors[1]));
    QVERIFY(!QFile::exists(nowhere));
}

void TestScriptEditor::typedKeysAreNamed() {
    EditorRig rig;
    QLineEdit* edit = rig.form.edtpara;
    edit->setText(QString());
    QTest::keyClick(edit, Qt::Key_A);
    QCOMPARE(rig.log, QStringList{"a"});
    QCOMPARE(edit->text(), QStringLiteral("a"));

    // Keys that type nothing wait for the next character; the lines come in ascending code order.
    rig.log.clear();
    QTest::keyClick(edit, Qt::Key_F1);
    QTest::keyClick(edit, Qt::Key_Left);
    QVERIFY(rig.log.isEmpty());
    QTest::keyClick(edit, Qt::Key_B);
    // The keys were pressed in the order F1, Left, B. By their Windows key codes, 0x25, 0x42 and
    // 0x70, they come out as Left, B, F1.
    QCOMPARE(rig.log, (QStringList{QStringLiteral("[←]"), "b", "[F1]"}));

    // Shift shows up as two nameless lines around the capital letter.
    rig.log.clear();
    QTest::keyClick(edit, Qt::Key_C, Qt::ShiftModifier);
    QCOMPARE(rig.log, (QStringList{"", "C", ""}));

    // Enter is a character of its own.
    rig.log.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(rig.log, QStringList{"[Enter]\n"});

    // Caps Lock comes from the platform's modifier state of the key press.
    rig.log.clear();
    // Built by hand because QTest::keyClick cannot set the native modifiers. 0x2 is the Lock bit
    // of X11's modifier state; Qt's own modifiers stay empty, so the capital D appears without the
    // nameless lines that Shift causes.
    QKeyEvent caps(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, 0, 0, 0x2, QStringLiteral("D"));
    QCoreApplication::sendEvent(edit, &caps);
    QCOMPARE(rig.log, QStringList{"D"});
    // The characters went into the field as usual: the left arrow moved the cursor before the a, and
    // the simulated Shift+C carries the text "c".
    QCOMPARE(edit->text(), QStringLiteral("bcDa"));
}

// Returns the result of qExec, which is 0 when the tests passed. The application object must exist
// before this call, since qExec does not create one.
int RunScriptEditorTests(int argc, char** argv) {
    TestScriptEditor test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pinkeys

#include "TestScriptEditor.moc"
