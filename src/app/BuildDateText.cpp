/*
 * Rearranges a __DATE__ text by reading fixed columns: month name at 0, day at 4 and year at 7.
 */
#include "app/BuildDateText.h"

#include <algorithm>
#include <cstring>

namespace pinkeys {
namespace {

int Digit(char c) {
    // A space counts as 0, so the day " 5" gives 5.
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

int MonthNumber(const char* name) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(name, months[i], 3) == 0)
            return i + 1;
    }
    return 0;
}

} // namespace

QString BuildDateText(const char* compilerDate) {
    // Copying at most 11 characters keeps the terminator; null leaves all spaces and gives
    // "0-00-00".
    char date[12] = "           ";
    if (compilerDate)
        std::memcpy(date, compilerDate, std::min<std::size_t>(std::strlen(compilerDate), 11));
    const int year = Digit(date[7]) * 1000 + Digit(date[8]) * 100 + Digit(date[9]) * 10 + Digit(date[10]);
    const int day = Digit(date[4]) * 10 + Digit(date[5]);
    return QString::asprintf("%d-%02d-%02d", year, MonthNumber(date), day);
}

} // namespace pinkeys
