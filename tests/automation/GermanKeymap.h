#pragma once

#include "platform/linux/wayland/XkbCharacterMap.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>

namespace pinkeys {

// The German layout's character map, for the runs that type through key codes (uinput, the wlroots
// virtual keyboard): "@" behind AltGr and Y and Z swapped tell it from the US layout.
inline std::shared_ptr<const XkbCharacterMap> German() {
    XkbRuleNames names;
    names.layout = QStringLiteral("de");
    QString error;
    std::optional<XkbCharacterMap> map = XkbCharacterMap::fromNames(names, "C.UTF-8", &error);
    if (!map)
        qFatal("%s", qPrintable(error));
    return std::make_shared<const XkbCharacterMap>(std::move(*map));
}

} // namespace pinkeys
