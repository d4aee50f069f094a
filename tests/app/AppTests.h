/*
 * Declares the Qt Test classes for the app code, one class to a subject. Qt Test calls the private
 * slots of an object given to QTest::qExec in the order they are declared here. A slot whose name
 * ends in _data is no test: it fills a table, and the slot of the same name without that ending
 * runs once for each row. The two names must therefore change together, and a test declared
 * outside the private slots is not run.
 */
#pragma once

#include <QObject>

namespace pinkeys {

// Covers both ends of the build date: the text made from the compiler's form, and the CMake step
// that writes that form into a header.
class TestBuildDateText : public QObject {
    Q_OBJECT
private slots:
    void formatsCompilerDate_data();
    void formatsCompilerDate();
    void buildWritesTheDayOfTheBuild();
};

class TestAppIcon : public QObject {
    Q_OBJECT
private slots:
    void everySizeLooksAsTheSvgDrawsIt_data();
    void everySizeLooksAsTheSvgDrawsIt();
};

// Most cases call ParseOptions directly; only the last pair starts the program, as a process of
// its own.
class TestAppOptions : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void language_data();
    void language();
    void inputBackend();
    void badOptionsExitTwo_data();
    void badOptionsExitTwo();
    void programRefusesBadInput_data();
    void programRefusesBadInput();
};

// One table checks the choice of folder from plain arguments, the other runs a copied program,
// where real folder permissions decide.
class TestDefaultAppDir : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void realProgram_data();
    void realProgram();
};

class TestFormCreate : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot of this name after each test function and each table row, also when the
    // test failed.
    void cleanup();
    void startState_data();
    void startState();
    void hotkeyFailureIsLoggedAndRestGoesOn();
    void f9SendsIdentityRequest();
};

class TestProgramEntry : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceShowsMessageAndLeaves();
    void windowWhileTheAgentRunsSaysHowToStopIt();
    void firstInstanceRunsWindows();
    void exceptionFromStartIsShown_data();
    void exceptionFromStartIsShown();
    void exceptionInHandlerIsShownAndToolGoesOn_data();
    void exceptionInHandlerIsShownAndToolGoesOn();
    void conversionErrorOfAClickIsShown();
    void ledConversionErrorIsShown();
    void firstPaintNeedsNoImageDecoderNorBoldFace();
};

class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    void leftLockIsTakenOver_data();
    void leftLockIsTakenOver();
    void simultaneousStartsHaveOneWinner();
    void secondGuardIsRefusedUntilFirstEnds();
    void endingGuardKeepsAnotherFile();
    void nameHeldByAnother_data();
    void nameHeldByAnother();
    void connectionsOfThisUserOnly();
    void realProgram_data();
    void realProgram();
    void signalEndsTheProgramInOrder_data();
    void signalEndsTheProgramInOrder();
};

class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void rotatesWholeLines_data();
    void rotatesWholeLines();
    void fileOverTheLimitIsMovedAtTheFirstLine();
    void failedWriteIsSaidOnce();
};

class TestTrayResidence : public QObject {
    Q_OBJECT
private slots:
    void iconFromStartAndMinimiseToTray();
    void withoutTrayHostMinimiseKeepsTheWayBack();
    void hiddenWindowStaysHidden();
    void passwordDecidesTheRestore_data();
    void passwordDecidesTheRestore();
    void everyRestoreAsksAgain();
    void desktopRestoreGoesThroughTheLock();
    void coverHidesAndBlocksTheWindow();
    void leavingRunScriptModeBringsTheWindowBack();
    void onlyTheMainWindowEndsTheProgram();
    void passwordDialogLayout();
};

class TestUnlockPassword : public QObject {
    Q_OBJECT
private slots:
    void checks_data();
    void checks();
    void pbkdf2Sha256();
    void newHashesAreSaltedAndSlow();
    void setting();
    void unreadableSettingNeverUnlocks();
    void setFromStandardInput_data();
    void setFromStandardInput();
    void setFromTerminalWithoutEcho();
};

// The system tests use real time and the application's event loop; the fake one moves its own
// time.
class TestClocks : public QObject {
    Q_OBJECT
private slots:
    void systemWaitKeepsHandlingEvents();
    void systemWaitEndsWhenTheApplicationQuits();
    void systemAfterSkipsDestroyedContext();
    void fakeRunsCallbacksInDueOrder();
};

} // namespace pinkeys
