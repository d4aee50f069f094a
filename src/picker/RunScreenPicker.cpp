/*
 * Runs one pick from prompt to result; the picker is built only after the wait because its
 * constructor grabs the screen.
 */
#include "picker/RunScreenPicker.h"

#include "picker/TForm2.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QWidget>

namespace pinkeys {

QPoint RunScreenPicker(const QString& prompt, const PickerContext& context, Clock& clock) {
    context.dialogs.message(prompt);
    context.mainWindow.hide();
    clock.wait(500);
    TForm2 picker(context);
    picker.exec();
    return {picker.EndX(), picker.EndY()};
}

} // namespace pinkeys
