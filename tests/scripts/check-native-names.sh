#!/usr/bin/env bash
# scripts/check-native-names.sh: each form below that hands a name to a call that does not keep its bytes
# fails it, alone in a scratch tree, and each form that keeps them passes; the tree itself passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-native-names.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$work" init -q
mkdir -p "$work/app"

# verdict | code (\n: a line break)
cases=$(cat <<'TABLE'
fails|FILE* f = fopen(\n    n.toUtf8().constData(), "r");
fails|FILE* f = fopen(n.toStdString().c_str(), "r");
fails|std::ifstream in(n.toStdString());
fails|std::ofstream out(\n    n.toLocal8Bit().toStdString(), std::ios::binary);
fails|const std::filesystem::path p(n.toUtf8().toStdString());
fails|QImage picture(name);
fails|const QPixmap pixmap(name, "PNG");
fails|QSettings settings(name, QSettings::IniFormat);
fails|QLibrary library(name);
fails|img.save(name, "PNG");
fails|const String home = QString::fromLocal8Bit(getenv("HOME"));
fails|const String entry = QString::fromUtf8(ent->d_name);
fails|const String folder = String::fromStdString(\n    std::filesystem::current_path().string());
fails|QFile f(name);
fails|img.load(name);
fails|img.save(name);
fails|if (!pixmap.load(\n    name))\n    return;
fails|picture->save(fileName, nullptr);
fails|const bool there = std::filesystem::exists(n.toStdString());
fails|for (const auto& e : std::filesystem::directory_iterator(n.toUtf8().toStdString())) use(e);
passes|const int fd = ::open(rtl::Native(name).constData(), O_RDONLY);
passes|std::ifstream in(rtl::Native(n).toStdString(), std::ios::binary);
passes|const String entry = rtl::FromNative(ent->d_name);
passes|const String dir = rtl::FromNative(QByteArray::fromStdString(p.string()));
passes|QImage picture(width, height, QImage::Format_RGB32);
passes|icon = QIcon(QPixmap::fromImage(image));
passes|QImage ImageOf(HICON icon) {\n    return {};\n}
passes|picture.save(&buffer, "PNG");
passes|img.save(&buffer);
passes|const int n = count.load(std::memory_order_acquire);
passes|const bool there = std::filesystem::exists(rtl::Native(n).toStdString());
passes|const String why = String::fromUtf8(e.what());
passes|// fopen(n.toUtf8().constData(), "r");
passes|const char* text = "fopen(n.toUtf8())";
TABLE
)
failed=0
while IFS='|' read -r want code; do
    printf '%b\n' "$code" >"$work/app/x.cpp"
    git -C "$work" add -A
    got=passes
    # A form found is named by the line its statement starts on.
    bash "$check" "$work" >"$work/out" 2>&1 || { grep -q '^app/x.cpp:1: ' "$work/out" && got=fails || got=broken; }
    if [[ $got != "$want" ]]; then
        echo "check-native-names $got, want $want: $code"
        cat "$work/out"
        failed=1
    fi
done <<<"$cases"
if ! bash "$check" "$root" >"$work/out" 2>&1; then
    echo "check-native-names fails on the tree:"
    cat "$work/out"
    failed=1
fi
exit $failed
