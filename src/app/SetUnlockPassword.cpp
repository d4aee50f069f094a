/*
 * Reads a new password from standard input and hands it to the setting only after every check has
 * passed, so each refusal leaves the old one in force. On a terminal, EchoOff spans both prompts
 * and shares the saved terminal settings with a signal handler, which puts them back if the
 * program is interrupted while typing.
 */
#include "app/SetUnlockPassword.h"

#include "app/UnlockPassword.h"
#include "core/TextUtil.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace pinkeys {
namespace {

constexpr std::size_t MaxPasswordBytes = 1024;

// The terminal's settings while echo is off, put back by a signal that ends the program meanwhile.
termios SavedTerminal;
// Tells the handler whether SavedTerminal is to be put back; of a type that a signal handler may
// read.
volatile std::sig_atomic_t EchoIsOff = 0;

void RestoreTerminalAndDie(int signal) {
    if (EchoIsOff)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTerminal);
    // With the default action back, the signal is raised again, so the process ends or stops by it
    // as if it had never been caught.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off on the terminal of standard input for the object's life; the line end is still echoed.
class EchoOff {
public:
    EchoOff() {
        // When the settings cannot be read, nothing is changed, and EchoIsOff stays 0 so the
        // destructor leaves the terminal alone.
        if (::tcgetattr(STDIN_FILENO, &SavedTerminal) != 0)
            return;
        termios quiet = SavedTerminal;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
            std::signal(signal, RestoreTerminalAndDie);
        EchoIsOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (EchoIsOff)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTerminal);
        EchoIsOff = 0;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
            std::signal(signal, SIG_DFL);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
};

// One line of standard input without its line end; nothing at the end of the input or for a line
// longer than MaxPasswordBytes (which is read to its end).
std::optional<std::string> ReadLine(bool* tooLong) {
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        // Bytes past 1024 are dropped but still read, so the rest of a long first line is not
        // taken for the retyped one. The shortened line is returned with tooLong set, and the
        // caller must check that flag.
        if (line.size() < MaxPasswordBytes)
            line.push_back(static_cast<char>(c));
        else
            *tooLong = true;
    }
    // An empty line is not the end of input: a lone newline gives an empty string.
    if (!any)
        return std::nullopt;
    return line;
}

void Wipe(std::string& text) {
    // Volatile keeps the compiler from dropping writes to memory that is not read again.
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    text.clear();
}

int Fail(const char* message) {
    std::fprintf(stderr, "pinkeys: %s; the unlock password is unchanged\n", message);
    return 1;
}

} // namespace

int SetUnlockPassword(UnlockPassword& setting) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    bool tooLong = false;
    std::optional<std::string> first;
    std::optional<std::string> second;
    if (terminal) {
        // Lives to the end of this block, so echo is back before any result is printed.
        EchoOff echoOff;
        std::fputs("New unlock password: ", stderr);
        std::fflush(stderr);
        first = ReadLine(&tooLong);
        if (first) {
            std::fputs("Retype the new unlock password: ", stderr);
            std::fflush(stderr);
            second = ReadLine(&tooLong);
        }
    } else {
        first = ReadLine(&tooLong);
    }
    if (!first || (terminal && !second))
        return Fail("no password was read");
    // Compared before trimming: "abc" and "abc " do not match, though both would be stored as
    // "abc".
    const bool same = !terminal || *first == *second;
    const QString password =
        TrimControl(QString::fromLocal8Bit(first->data(), static_cast<qsizetype>(first->size())));
    // Wiped ahead of the checks, so that no early return skips it.
    Wipe(*first);
    if (second)
        Wipe(*second);
    // Comes before the comparison result, since two long lines may agree in the 1024 bytes kept
    // and differ after them.
    if (tooLong)
        return Fail("the password is longer than 1024 bytes");
    if (!same)
        return Fail("the passwords do not match");
    if (password.isEmpty())
        return Fail("the password is empty");
    QString error;
    if (!setting.set(password, &error)) {
        std::fprintf(stderr, "pinkeys: %s; the unlock password is unchanged\n",
                     error.toLocal8Bit().constData());
        return 1;
    }
    std::fprintf(stderr, "pinkeys: the unlock password is set (%s)\n",
                 setting.settingsFile().toLocal8Bit().constData());
    return 0;
}

} // namespace pinkeys
