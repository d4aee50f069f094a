#pragma once

#include <QString>

namespace pinkeys {

// Modal message boxes. All calls are made on the GUI thread; each returns when the box is closed,
// while the GUI thread goes on handling device events.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with an OK button; an empty caption means the application title.
    virtual void message(const QString& text, const QString& caption = {}) = 0;
    // A Yes/No question; true when the answer is Yes.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // The application's standard error box for an error that no handler caught.
    virtual void showError(const QString& text) = 0;
    // The standard file dialogs with their default settings: no filter, no default extension, no title
    // and no start folder of their own. Opening accepts a name that does not exist; saving does not ask
    // before replacing a file. The chosen file's path, or an empty text when the user cancels.
    virtual QString openFileName() = 0;
    virtual QString saveFileName() = 0;
};

} // namespace pinkeys
