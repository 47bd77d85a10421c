#!/usr/bin/env bash
# Fails when a name may reach the file system, the analysis library or the environment through a call
# that does not keep its bytes. Names are byte strings: one that is not UTF-8 travels in a String as
# U+DC80..U+DCFF and reaches the system only through rtl::Native / rtl::FromNative (rtl/Files.h) or the
# Win32 stand-in's own name codec (win/kernel32/Utf8.h). Qt's file classes, its pictures, settings and
# libraries opened by a name, QUrl's local files, wide strings, Qt's reading of the environment and Qt's
# text decoders encode or decode a name as UTF-8 text: a byte that is not UTF-8 becomes U+FFFD and names
# another file, or none.
#     scripts/check-native-names.sh [source root, default this repository]
# Reads each C++ statement whole (a call may go over several lines; comments are left out) and prints
# each offending one as file:line: text, the line its statement starts on, and exits 1 when there is
# one. Product code only: the tests and benchmarks make their files as they like.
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

# Statements whose call takes no file name, by file and a piece of the statement, with the reason.
NOT_NAMES = [
    ("app/shell/TempDirs.cpp", "/proc/%1/stat", "a /proc path made of a number"),
    ("app/shell/main.cpp", "qEnvironmentVariable(\"DISPLAY\")", "the display s name, printed, not opened"),
    ("app/shell/FormCheckUpdate.cpp", "TUNEWRIGHT_UPDATE_URL", "an address, not a file"),
    ("platform/qt/QtBackend.cpp", "QLibraryInfo::path(QLibraryInfo::PluginsPath)", "Qt s own plugin folder"),
    ("platform/qt/QtBackend.cpp", "platforms.entryList(", "Qt s own plugin folder"),
    ("platform/win/user32/Icons.cpp", "\"/usr/share/icons/Tango/%1x%1/%2.png\"", "the icon theme s ASCII paths"),
]

# Qt s file classes. The static helpers of QDir that work on the text alone touch no file.
QT_FILES = re.compile(r"\bQ(File|FileInfo|SaveFile|Dir|DirIterator|TemporaryFile|TemporaryDir|LockFile|"
                      r"StorageInfo|FileSystemWatcher)\b")
QT_TEXT_ONLY = re.compile(r"\bQDir::(cleanPath|toNativeSeparators|fromNativeSeparators|isAbsolutePath|"
                          r"isRelativePath|separator)\b")
# Qt classes that open what they are named after: settings and libraries always do; pictures and the
# image readers do when they are given one argument (or one and a format), which is a name unless it is
# another picture made in place; a picture loaded or saved by its name, with a format or without one (then
# told by the name), or a font added, by its name. A load or save of a device (&buffer) or of an atomic
# (a memory order) names no file.
QT_NAMED = re.compile(r"\bQ(Settings|Library|PluginLoader|ImageReader|ImageWriter|Movie)\b|"
                      r"\bQFontDatabase::addApplicationFont\s*\(|"
                      r"\.(load|save)\s*\(\s*[^&\s][^;]*,\s*\"[A-Za-z]{3,4}\"|\.addFile\s*\(|"
                      r"(\.|->)\s*(load|save)\s*\(\s*(?!&|(std::)?memory_order)[^,;\s)][^,;]*"
                      r"(,\s*(nullptr|NULL|0)\s*)?\)")
QT_PICTURE = re.compile(r"\bQ(Image|Pixmap|Bitmap|Icon|Picture)\b(?:\s+\w+)?\s*[({]")
# A parameter of a function declared to return a picture: a type and a name.
DECLARED = re.compile(r"^\s*(const\s+)?[\w:<>]+[\s&*]+\w+\s*$")
MADE_IN_PLACE = re.compile(r"^\s*(Q\w+::from\w*\s*\(|Q(Image|Pixmap|Bitmap|Icon|Picture)\b|\*|std::move\s*\()")
OTHERS = re.compile(r"toLocalFile|fromLocalFile|toStdWString|\bqEnvironmentVariable\(|QProcessEnvironment")
# A system call, or a C++ stream or path, given a name made by Qt s own encoders.
POSIX = re.compile(r"\b(fopen|fopen64|freopen|open|open64|openat|creat|stat|lstat|statx|fstatat|statfs|statvfs|"
                   r"access|faccessat|unlink|unlinkat|remove|rename|renameat|renameat2|link|linkat|mkdir|mkdirat|"
                   r"rmdir|opendir|scandir|nftw|realpath|dlopen|chmod|chown|lchown|chdir|readlink|readlinkat|"
                   r"symlink|symlinkat|truncate|utime|utimes|utimensat|mkostemp|mkstemp|mkdtemp|execl|execlp|"
                   r"execv|execvp|execve|posix_spawnp?|popen|setenv|putenv)\s*\(|"
                   r"\b(i|o)?fstream\b|\bfilebuf\b|\bfilesystem::path\b|\bfilesystem::\w+\s*[({]")
QT_BYTES = re.compile(r"\.(toUtf8|toLocal8Bit|toStdString|toLatin1)\(\)|\bq(Utf8)?Printable\(|encodeName\(")
# A name from the system (the environment, a folder s entries, a link, the arguments) or a variable that
# holds one, decoded as text by Qt.
DECODE = re.compile(r"(?<!QByteArray::)\b(fromUtf8|fromLocal8Bit|fromStdString|decodeName)\s*\(")
NAME_SOURCE = re.compile(r"\b(getenv|secure_getenv|qgetenv|environ|d_name|readdir|readlink|realpath|getcwd|"
                         r"get_current_dir_name|argv|pw_dir|NameBytes|UserHome)\b|"
                         r"\b\w*(path|filename|file_name|fname|dir|dirname|folder|home)\b|\.(string|native)\(\)",
                         re.IGNORECASE)


def balanced(text, start):
    """The index just past the bracket that closes the one at start, or len(text)."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def statements(source):
    """(first line, text, code) of each statement: text as written (comments out, blanks squeezed), code
    with the strings emptied as well. Preprocessor lines are left out."""
    text, code = [], []
    i, n, line, at_line_start, depth = 0, len(source), 1, True, 0
    start_line = None
    out = []

    def flush():
        nonlocal text, code, start_line
        t = " ".join("".join(text).split())
        if t:
            out.append((start_line, t, " ".join("".join(code).split())))
        text, code, start_line = [], [], None

    def put(t, c=None):
        nonlocal start_line
        if start_line is None and t.strip():
            start_line = line
        text.append(t)
        code.append(t if c is None else c)

    while i < n:
        ch = source[i]
        if at_line_start and ch == "#":
            # a preprocessor line, with its continuations
            while i < n and not (source[i] == "\n" and source[i - 1] != "\\"):
                if source[i] == "\n":
                    line += 1
                i += 1
            continue
        if ch == "\n":
            line += 1
            at_line_start = True
            put(" ")
            i += 1
            continue
        if ch in " \t\r":
            put(" ")
            i += 1
            continue
        at_line_start = False
        if source.startswith("//", i):
            while i < n and source[i] != "\n":
                i += 1
            continue
        if source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += source.count("\n", i, end)
            put(" ")
            i = end
            continue
        raw = re.match(r"(?:u8|u|U|L)?R\"([^ ()\\\\]*)\(", source[i:i + 24])
        if raw:
            end = source.find(")" + raw.group(1) + "\"", i + raw.end())
            end = n if end < 0 else end + len(raw.group(1)) + 2
            put(source[i:end], "\"\"")
            line += source.count("\n", i, end)
            i = end
            continue
        if ch in "\"\x27":
            j = i + 1
            while j < n and source[j] != ch and source[j] != "\n":
                j += 2 if source[j] == "\\" else 1
            j = min(j + 1, n)
            put(source[i:j], ch + ch)
            i = j
            continue
        put(ch)
        i += 1
        # a brace or semicolon inside brackets (a lambda, a braced argument, a for loop) ends nothing
        depth = max(0, depth + (ch == "(") - (ch == ")"))
        if ch in ";{}" and depth == 0:
            flush()
    flush()
    return out


def bytes_kept(code):
    """The code with each rtl::Native(...) call, and what reads its bytes, as one word: it keeps them."""
    out, i = "", 0
    for m in re.finditer(r"\bNative\s*\(", code):
        if m.start() < i:
            continue
        end = balanced(code, m.end() - 1)
        tail = re.match(r"\s*\.\s*(toStdString|constData|data)\s*\(\s*\)", code[end:])
        if tail:
            end += tail.end()
        out += code[i:m.start()] + "NATIVE_BYTES"
        i = end
    return out + code[i:]


def picture_by_name(code):
    for m in QT_PICTURE.finditer(code):
        open_at = m.end() - 1
        args = code[open_at + 1:balanced(code, open_at) - 1]
        depth, parts, part = 0, [], ""
        for ch in args:
            depth += ch in "([{<"
            depth -= ch in ")]}>"
            if ch == "," and depth == 0:
                parts.append(part)
                part = ""
            else:
                part += ch
        parts.append(part)
        if not args.strip() or len(parts) > 2 or MADE_IN_PLACE.match(parts[0]) or DECLARED.match(parts[0]):
            continue
        if len(parts) == 1 or re.match(r"\s*(\"\"|nullptr)\s*$", parts[1]):
            return True
    return False


def decoded_name(code, text):
    for m in DECODE.finditer(text):
        if NAME_SOURCE.search(text[m.end() - 1:balanced(text, m.end() - 1)]):
            return True
    return False


def offends(code, text):
    bare = QT_TEXT_ONLY.sub("", bytes_kept(code))
    return bool(QT_FILES.search(bare) or OTHERS.search(bare) or QT_NAMED.search(text) or picture_by_name(bare) or
                (POSIX.search(bare) and QT_BYTES.search(bare)) or decoded_name(code, bytes_kept(text)))


found = 0
for name in sys.stdin.read().split():
    if name in ALLOWED:
        continue
    with open(name, encoding="utf-8", errors="replace") as f:
        source = f.read()
    for number, text, code in statements(source):
        if any(name.startswith(file) and piece in text for file, piece, _ in NOT_NAMES):
            continue
        if offends(code, text):
            print(f"{name}:{number}: {text}")
            found += 1
if found:
    print(f"check-native-names: {found} statements hand a name to a call that does not keep its bytes; take it"
          " through rtl::Native / rtl::FromNative (rtl/Files.h).", file=sys.stderr)
    sys.exit(1)
'
