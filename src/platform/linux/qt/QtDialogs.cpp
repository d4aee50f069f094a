/*
 * Builds each dialog on the stack and runs it to its end, so a call returns only once the user has
 * answered. The message calls share Show and the file calls share ChooseFile, differing only in
 * the arguments they pass.
 */
#include "platform/linux/qt/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace pinkeys {
namespace {

QString TitleOr(const QString& caption) {
    return caption.isEmpty() ? QCoreApplication::applicationName() : caption;
}

int Show(QMessageBox::Icon icon, const QString& text, const QString& caption,
         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, TitleOr(caption), text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    // Device and script texts end up here; they are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

// The chosen path, or an empty string when the user cancels. AnyFile lets a name through that does
// not exist yet, in open mode too, and an existing file is returned without an overwrite question,
// so both checks are left to the caller.
QString ChooseFile(QFileDialog::AcceptMode mode) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::message(const QString& text, const QString& caption) {
    Show(QMessageBox::NoIcon, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

// Enter answers yes, the default button; Escape or closing the box counts as No and gives false.
bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    return Show(QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

void QtDialogs::showError(const QString& text) {
    Show(QMessageBox::Critical, text, {}, QMessageBox::Ok, QMessageBox::Ok);
}

QString QtDialogs::openFileName() {
    return ChooseFile(QFileDialog::AcceptOpen);
}

QString QtDialogs::saveFileName() {
    return ChooseFile(QFileDialog::AcceptSave);
}

} // namespace pinkeys
