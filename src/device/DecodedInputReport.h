#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pinkeys {

// What one input report does to the main window, in the order the dispatcher applies it.
struct DecodedInputReport {
    // The window layout an identity answer asks for; it lasts for the rest of the run.
    enum class Board { Unchanged, Pro, Infrared };

    QStringList logLines;
    std::optional<QString> devidText; // edtDevid
    Board board = Board::Unchanged;
    std::optional<int> pinIndex;       // cbbPIN item to select; -1 selects none
    std::optional<QString> irCodeText; // edtIRcode
    std::optional<int> runPinScript;   // pin code of a "run this pin's script" request
};

} // namespace pinkeys
