#pragma once

#include <QString>

namespace pinkeys {

// The build day as "yyyy-mm-dd" from a date in the compiler's __DATE__ form ("Feb 27 2022", "Mar  5 2022").
// An unknown month name gives month 00; characters that are not digits count as 0.
QString BuildDateText(const char* compilerDate);

} // namespace pinkeys
