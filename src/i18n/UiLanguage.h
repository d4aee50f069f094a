#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

class QCoreApplication;

namespace pinkeys {

// The language of the user interface. The product's texts are written in Chinese; English is a
// translation of them.
enum class UiLanguage { Chinese, English };

// The value of --lang: "zh" or "en"; anything else is no language.
std::optional<UiLanguage> UiLanguageFromOption(const QString& value);

// The language for the user's locale, as gettext programs choose theirs. localeName is the first of
// LC_ALL, LC_MESSAGES and LANG that is set; languageList is LANGUAGE (a colon-separated list of
// preferences). Under the C or POSIX locale, or none, the window is Chinese, the shipped language, and
// LANGUAGE is ignored. Otherwise the first preference naming English ("en", "en_GB") or Chinese
// ("zh_CN", "zh_TW") decides; failing that, the locale does: a Chinese one ("zh*") is Chinese, every
// other one (English, German, French, ...) is English.
UiLanguage UiLanguageForLocale(const QString& localeName, const QString& languageList);

// UiLanguageForLocale of this process's environment.
UiLanguage UiLanguageFromEnvironment();

// Makes the application speak the language: English loads the tool's English catalogue; Chinese loads
// Qt's own Chinese texts (the standard buttons of message boxes and file dialogs) from Qt's
// translations folder. A language installed before is taken out first. Returns false, with a reason in
// *error, when a catalogue cannot be loaded; the application then shows the source texts (Chinese) and
// Qt's English buttons. GUI thread, after the application object exists and before any window is made.
bool InstallUiLanguage(QCoreApplication& app, UiLanguage language, QString* error = nullptr);

// The language the application's texts are in: English after InstallUiLanguage loaded the English
// catalogue, otherwise (nothing installed, Chinese, or an English catalogue that failed to load) Chinese.
// Windows made afterwards show their data in it too, such as the operation words of script lines.
UiLanguage InstalledUiLanguage();

} // namespace pinkeys

Q_DECLARE_METATYPE(pinkeys::UiLanguage)
