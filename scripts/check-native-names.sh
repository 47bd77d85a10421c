#!/usr/bin/env bash
# Fails when a name may reach the file system, the analysis library or the environment through a call
# that does not keep its bytes. Names are byte strings: one that is not UTF-8 travels in a String as
# U+DC80..U+DCFF and reaches the system only through rtl::Native / rtl::FromNative (rtl/Files.h) or the
# Win32 stand-in's own name codec (win/kernel32/Utf8.h). Qt's file classes, QUrl's local files, wide
# strings and Qt's reading of the environment encode a name as UTF-8 text: a byte that is not UTF-8
# becomes U+FFFD and names another file, or none.
#     scripts/check-native-names.sh [source root, default this repository]
# Prints each offending line as file:line: text, and exits 1 when there is one. Product code only: the
# tests and benchmarks make their files as they like.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
git ls-files -- '*.cpp' '*.h' | grep -vE '^(tests|bench|cmake)/' | /usr/bin/python3 -c '
import re, sys

# Where such a call is right, with the reason. Keep this short: a new entry needs a reason that no
# rewrite through rtl::Native removes.
ALLOWED = {
    # the one conversion s home: whether Qt s file classes reach a name is asked of Qt itself
    "platform/rtl/Files.cpp",
    # a build-time tool writing the English language file at the path the build gives it (ASCII)
    "app/shell/lang/MakeEnglishIni.cpp",
}

# Lines whose call takes no file name, by file and a piece of the line, with the reason.
NOT_NAMES = [
    ("app/shell/TempDirs.cpp", "/proc/%1/stat", "a /proc path made of a number"),
    ("app/shell/main.cpp", "qEnvironmentVariable(\"DISPLAY\")", "the display s name, printed, not opened"),
    ("app/shell/FormCheckUpdate.cpp", "TUNEWRIGHT_UPDATE_URL", "an address, not a file"),
    ("platform/qt/QtBackend.cpp", "QLibraryInfo::path(QLibraryInfo::PluginsPath)", "Qt s own plugin folder"),
    ("platform/qt/QtBackend.cpp", "platforms.entryList(", "Qt s own plugin folder"),
]

# Qt s file classes. The static helpers of QDir that work on the text alone touch no file.
QT_FILES = re.compile(r"\bQ(File|FileInfo|SaveFile|Dir|DirIterator|TemporaryFile|TemporaryDir|LockFile|"
                      r"StorageInfo|FileSystemWatcher)\b")
QT_TEXT_ONLY = re.compile(r"\bQDir::(cleanPath|toNativeSeparators|fromNativeSeparators|isAbsolutePath|"
                          r"isRelativePath|separator)\b")
OTHERS = re.compile(r"toLocalFile|fromLocalFile|toStdWString|\bqEnvironmentVariable\(|QProcessEnvironment")
# A system call given a name made by Qt s own encoders.
POSIX = re.compile(r"\b(fopen|open|openat|stat|lstat|access|unlink|rename|mkdir|rmdir|opendir|realpath|"
                   r"dlopen|chmod|chdir|readlink|symlink|truncate|mkostemp|mkdtemp|execvp?|setenv|putenv)\s*\(")
QT_BYTES = re.compile(r"\.(toUtf8|toLocal8Bit|toStdString)\(\)|\bq(Utf8)?Printable\(|encodeName\(")

found = 0
for name in sys.stdin.read().split():
    if name in ALLOWED:
        continue
    hits = []
    with open(name, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            code = line.split("//", 1)[0]
            if code.lstrip().startswith("#"):
                continue
            if any(name.startswith(file) and piece in code for file, piece, _ in NOT_NAMES):
                continue
            bare = QT_TEXT_ONLY.sub("", code)
            if QT_FILES.search(bare) or OTHERS.search(bare) or (POSIX.search(code) and QT_BYTES.search(code)):
                hits.append(f"{name}:{number}:{line.rstrip()}")
    for hit in hits:
        print(hit)
    found += len(hits)
if found:
    print(f"check-native-names: {found} lines hand a name to a call that does not keep its bytes; take it through"
          " rtl::Native / rtl::FromNative (rtl/Files.h).", file=sys.stderr)
    sys.exit(1)
'
