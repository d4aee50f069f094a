#pragma once

#include <QRgb>
#include <QString>

namespace pinkeys {

// The two readouts of the picker, written into a buffer that the caller reuses: once the buffer has
// ReadoutCapacity characters reserved and is not shared, formatting allocates nothing.
inline constexpr qsizetype ReadoutCapacity = 48;

// "X=%d,Y=%d" followed by seven blanks.
void FormatCoordinateReadout(QString& out, int x, int y);
// The caption of the colour readout in the user's language ("颜色RGB：").
QString ColourReadoutCaption();
// The caption, then "%d,%d,%d" of red, green and blue followed by four blanks.
void FormatColourReadout(QString& out, QStringView caption, QRgb colour);

} // namespace pinkeys
