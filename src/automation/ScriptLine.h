#pragma once

#include "core/ScriptOperation.h"

#include <QString>
#include <QStringList>

namespace pinkeys {

// What cbbOpChange puts into edtpara for the item index; empty for any other index (-1 included).
QString DefaultParameter(int itemIndex);

// One script step as one line of text: the operation, " |", the parameter, "|", the delay. Nothing is
// checked: the texts go in as they are.
QString FormatScriptLine(const QString& operation, const QString& parameter, const QString& delay);

// The texts between the start of the line, each "|" and the end of the line, in order; empty fields
// count, and a line without "|" is one field.
QStringList SplitFields(const QString& line);

} // namespace pinkeys
