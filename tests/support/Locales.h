// tests/support/Locales.h: a locale of another charset (ru_RU.KOI8-R…) made once per run with localedef
// from the package locales, in a folder of its own, and the environment that selects it.
#pragma once
#include <QByteArray>
#include <QString>

namespace testing_support {

// The folder to give as LOCPATH holding the locale Name (e.g. "ru_RU.KOI8-R", made from the source
// "ru_RU" and the charset "KOI8-R"); empty when it cannot be made (no localedef).
QString MadeLocale(const QString& Name);

// Selects a locale for what reads the environment (newlocale with "", setlocale with "") while it
// lives, and restores LOCPATH and LC_ALL after.
class TLocaleEnvironment {
public:
    TLocaleEnvironment(const QString& LocPath, const QString& Name);
    ~TLocaleEnvironment();
    TLocaleEnvironment(const TLocaleEnvironment&) = delete;
    TLocaleEnvironment& operator=(const TLocaleEnvironment&) = delete;

private:
    QByteArray FLocPath, FLcAll;
    bool FHadLocPath, FHadLcAll;
};

} // namespace testing_support
