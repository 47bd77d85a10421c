#include "tests/support/Locales.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>

// The C library loses the copy of LOCPATH that each newlocale() under it makes (32 bytes): not ours.
// Weak: a suite with suppressions of its own names this one among them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

namespace testing_support {

QString MadeLocale(const QString& Name) {
    static std::mutex Lock;
    const std::lock_guard Guard(Lock);
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty()) return QString();
    const QString dir = QDir::temp().filePath(QStringLiteral("tw-locales"));
    QDir().mkpath(dir);
    const QString made = QDir(dir).filePath(Name);
    if (!QFileInfo::exists(made + QStringLiteral("/LC_CTYPE"))) {
        // Made aside and renamed into place: another test program may be making it meanwhile.
        const QString aside = made + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
        const qsizetype dot = Name.indexOf(u'.');
        QProcess def;
        def.start(localedef, {QStringLiteral("-i"), Name.left(dot), QStringLiteral("-f"), Name.mid(dot + 1), aside});
        def.waitForFinished(60000);
        if (!QDir().rename(aside, made)) QDir(aside).removeRecursively();
    }
    return QFileInfo::exists(made + QStringLiteral("/LC_CTYPE")) ? dir : QString();
}

TLocaleEnvironment::TLocaleEnvironment(const QString& LocPath, const QString& Name)
    : FLocPath(qgetenv("LOCPATH")), FLcAll(qgetenv("LC_ALL")), FHadLocPath(qEnvironmentVariableIsSet("LOCPATH")),
      FHadLcAll(qEnvironmentVariableIsSet("LC_ALL")) {
    qputenv("LOCPATH", LocPath.toUtf8());
    qputenv("LC_ALL", Name.toUtf8());
}

TLocaleEnvironment::~TLocaleEnvironment() {
    if (FHadLocPath) qputenv("LOCPATH", FLocPath);
    else qunsetenv("LOCPATH");
    if (FHadLcAll) qputenv("LC_ALL", FLcAll);
    else qunsetenv("LC_ALL");
}

} // namespace testing_support
