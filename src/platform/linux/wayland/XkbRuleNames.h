#pragma once

#include <QString>

namespace pinkeys {

// The names an XKB keymap is compiled from (rules, model, layout, variant, options); an empty name takes
// xkbcommon's default (evdev rules, the pc105 model, the us layout).
struct XkbRuleNames {
    QString rules;
    QString model;
    QString layout;
    QString variant;
    QString options;
    bool operator==(const XkbRuleNames&) const = default;
};

// Where the names of the session's layout are read from.
struct ConfiguredLayoutSources {
    // XKB_DEFAULT_RULES, XKB_DEFAULT_MODEL, XKB_DEFAULT_LAYOUT, XKB_DEFAULT_VARIANT, XKB_DEFAULT_OPTIONS.
    XkbRuleNames environment;
    // What `localectl status` printed; empty when it could not be run.
    QString localectlStatus;
};

// The configured keyboard layout: the XKB_DEFAULT_* variables when XKB_DEFAULT_LAYOUT is set (as
// compositors read them), else the X11 layout of `localectl status`, else the defaults. Pure.
XkbRuleNames ConfiguredRuleNames(const ConfiguredLayoutSources& sources);

// The "X11 Layout", "X11 Model", "X11 Variant" and "X11 Options" lines of `localectl status`. Pure.
XkbRuleNames ParseLocalectlStatus(const QString& status);

// Gathers the sources from this process's environment and a `localectl status` run (at most two
// seconds; none when localectl is missing or fails). Any thread.
ConfiguredLayoutSources GatherConfiguredLayoutSources();

// "de (nodeadkeys)", "us" for the defaults: the layout names for a log line.
QString DescribeRuleNames(const XkbRuleNames& names);

} // namespace pinkeys
