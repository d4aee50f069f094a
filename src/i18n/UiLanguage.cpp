/*
 * Chooses the interface language from an option or the environment and installs the matching Qt
 * translator. The choosing functions only compute a value; InstallUiLanguage alone changes state.
 * That state is two function-local statics, the installed translators and the current language,
 * which are unguarded and so belong to one thread. Installing first undoes the previous
 * installation, then loads the new catalogue.
 */
#include "i18n/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <vector>

namespace pinkeys {
namespace {

// The language part of a locale or language name: "en" of "en_US.UTF-8", "en@euro" and "en".
QStringView LanguagePart(QStringView name) {
    qsizetype end = 0;
    while (end < name.size() && name[end].isLetter())
        ++end;
    return name.left(end);
}

std::optional<UiLanguage> NamedLanguage(QStringView name) {
    const QStringView language = LanguagePart(name);
    if (language.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        return UiLanguage::English;
    if (language.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0)
        return UiLanguage::Chinese;
    return std::nullopt;
}

// C, POSIX and no locale (also a name without a language, such as ".UTF-8").
bool IsPlainLocale(QStringView name) {
    const QStringView language = LanguagePart(name);
    return language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX");
}

// The translators this module installed, taken out again when another language is installed.
std::vector<QPointer<QTranslator>>& Installed() {
    // The translators are children of the application, which may delete them first. QPointer then
    // turns null, so a later install does not delete them twice.
    static std::vector<QPointer<QTranslator>> translators;
    return translators;
}

UiLanguage& Current() {
    static UiLanguage language = UiLanguage::Chinese;
    return language;
}

bool Load(QCoreApplication& app, const QString& fileName, const QString& folder, QString* error) {
    auto* translator = new QTranslator(&app);
    // Only a loaded translator is installed and remembered; a failed one is deleted at once, and
    // the reason is written if the caller gave a place for it.
    if (!translator->load(fileName, folder)) {
        delete translator;
        if (error)
            *error = QStringLiteral("cannot load the translation '%1' from '%2'").arg(fileName, folder);
        return false;
    }
    QCoreApplication::installTranslator(translator);
    Installed().emplace_back(translator);
    return true;
}

} // namespace

// The match is exact and case-sensitive: "EN" and "en_US" give nothing, unlike the locale names
// below.
std::optional<UiLanguage> UiLanguageFromOption(const QString& value) {
    if (value == QLatin1String("zh"))
        return UiLanguage::Chinese;
    if (value == QLatin1String("en"))
        return UiLanguage::English;
    return std::nullopt;
}

UiLanguage UiLanguageForLocale(const QString& localeName, const QString& languageList) {
    // Must come before the list is read, since a plain locale overrides any preference in it.
    if (IsPlainLocale(localeName))
        return UiLanguage::Chinese;
    // Preferences naming neither language are skipped: "de:en_GB:zh" gives English through its
    // second entry. With "de" alone, the locale decides.
    for (const QStringView preference :
         QStringView(languageList).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const std::optional<UiLanguage> language = NamedLanguage(preference))
            return *language;
    }
    // Chinese is the product's own language; every other language reads the translation, English.
    return LanguagePart(localeName).compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0
               ? UiLanguage::Chinese
               : UiLanguage::English;
}

UiLanguage UiLanguageFromEnvironment() {
    QString localeName;
    // The first non-empty variable wins, so one set to an empty string counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        localeName = qEnvironmentVariable(name);
        if (!localeName.isEmpty())
            break;
    }
    return UiLanguageForLocale(localeName, qEnvironmentVariable("LANGUAGE"));
}

bool InstallUiLanguage(QCoreApplication& app, UiLanguage language, QString* error) {
    for (const QPointer<QTranslator>& translator : Installed()) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    Installed().clear();
    // Set before loading, so that a failed English load leaves the reported language matching the
    // source texts on screen.
    Current() = UiLanguage::Chinese;
    if (language == UiLanguage::English) {
        if (!Load(app, QStringLiteral("pinkeys_en"), QStringLiteral(":/i18n"), error))
            return false;
        Current() = UiLanguage::English;
        return true;
    }
    // The result concerns Qt's own texts only; the current language is Chinese even when this load
    // fails.
    return Load(app, QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                error);
}

UiLanguage InstalledUiLanguage() {
    return Current();
}

} // namespace pinkeys
