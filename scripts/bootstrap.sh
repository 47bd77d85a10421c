#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tunewright need.
# Asks dpkg first, so a second run on a ready machine spends no time in apt.
set -euo pipefail

packages=(
    # toolchain and build
    build-essential cmake ninja-build ccache pkg-config lld
    # libraries
    qt6-base-dev libqt6gui6 libqt6widgets6 qt6-qpa-plugins
    libxcb-xfixes0-dev  # the X server's notice of the tray's selection losing its owner
    zlib1g-dev libisal-dev libpng-dev libjpeg62-turbo-dev libcurl4-openssl-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # a real X server for the screenshot tests (ctest *_xvfb_*), real input through xdotool, and localedef
    # for the locale-dependent number tests; the C library's own texts in other languages (strerror in
    # Russian, for the views that show the system's words in the user's charset)
    xvfb xauth xdotool locales libc-l10n
    trayer x11-utils  # an XEmbed tray and xwininfo for the tray check (ctest shell_xvfb_tray)
    procps  # pgrep: the window suites end a desktop with every process it started
    # two window managers for the stacking, iconic-window, frame, maximise and tray checks, each suite run
    # under both (ctest shell_xvfb_*_openbox, shell_xvfb_*_icewm)
    openbox icewm
    # two more desktops for the window-manager and tray suites (ctest *_fluxbox, *_xfwm4): fluxbox with its
    # toolbar's XEmbed tray; xfwm4 with xfce4-panel, whose Status Tray is a StatusNotifier host, in a D-Bus
    # session of the test's own (dbus-launch) with the panel's settings daemon
    fluxbox xfwm4 xfce4-panel xfconf dbus-x11
    # a session bus of the test's own for the tray on a StatusNotifier host (dbus-run-session)
    dbus-daemon
    # the two desktops most users have (ctest *_kwin, *_marco): KWin with its Breeze decoration and
    # lxqt-panel's StatusNotifier tray; marco with mate-panel, whose notification area hosts StatusNotifier
    # items, each in a D-Bus session of the test's own
    kwin-x11 breeze lxqt-panel marco mate-panel mate-settings-daemon-common
    # KWin on Wayland, nested in Xvfb by its windowed X11 backend with its XWayland, which the program runs
    # on (ctest *_popups_kwin_wayland)
    kwin-wayland
    # the tiling desktops for the popup and tray suites (ctest *_i3, *_awesome): i3 with i3bar's XEmbed tray,
    # awesome with its default settings
    i3-wm awesome
    # desktops that leave the focus where it is on a click on the desktop, for the popup suites (ctest
    # *_popups_mutter, *_muffin): mutter (X11) and Cinnamon's muffin, each in a D-Bus session of the test's own;
    # muffin stops at its start without the settings schemas of Cinnamon's settings daemon (its touch screens)
    mutter muffin cinnamon-settings-daemon
    # Enlightenment, which puts its frame where the client was asked, with its standard settings and its
    # shelf's StatusNotifier systray, in a D-Bus session of the test's own (ctest *_enlightenment)
    enlightenment
    # weston, a Wayland desktop, nested in Xvfb by its x11 backend with XWayland, which the program runs on
    # (ctest *_weston): it tells no frame's edges nor any move, and minimises nothing
    weston xwayland
    # GNOME Shell on Wayland, nested in Xvfb with its XWayland, which the program runs on, in a D-Bus session
    # and a system bus of the test's own (ctest *_popups_gnome, *_desktop_takes_gnome): it maximises a large
    # window, and a click on its own desktop reaches no X program
    gnome-shell
    python3-mutagen  # reads the converted files' tags in the whole-program run (ctest shell_xdotool_acceptance)
    # a FAT file system under FUSE, which has no modes, for the settings saved on a stick
    # (ctest shell_xdotool_unreadable_settings, wmvcore_tests): mkfs.fat makes the image, fusefat mounts it
    fusefat dosfstools
    stress-ng  # the competing load of scripts/ci-budget.sh's busy mode (TW_BUDGET_LOAD=1)
    # the sanitizer tree (suites and libFuzzer targets): clang and its runtime libraries
    clang libclang-rt-dev
    # tools the program drives, and fonts it draws with
    ffmpeg libmediainfo0v5 mediainfo fonts-dejavu-core
    # the icon font the style hooks draw glyphs with (filed as the "glyphfont" resource)
    fonts-fork-awesome
    # the chapter rows' picture and the program's icon, wrapped as icon files at build time
    tango-icon-theme
    # Wine's fonts: the stand-in reads the "Marlett" menu and caption glyphs from its marlett.ttf alone
    fonts-wine
    # peers the tests compare against
    python3 python3-mutagen id3v2 eyed3 lame pngcheck libtag1-dev libicu-dev libimage-exiftool-perl
    kid3-cli  # writes a WAV's ID3 chunk as "ID3 " (tests/tags TagsOtherWritersTest)
    # Ogg peers: oggenc, vorbiscomment, ogginfo, opusenc, opusinfo, flac --ogg
    vorbis-tools opus-tools flac
    # MP4, WavPack and Musepack peers: AtomicParsley, wavpack/wvunpack, mpcenc/mpcdec
    atomicparsley wavpack musepack-tools
    # desktop peers: shortcut validation, XDG user folders, the MIME database, a test certificate, zone data
    desktop-file-utils xdg-user-dirs shared-mime-info openssl tzdata
    # instruction decoder peers (tests/styling)
    libcapstone-dev libzydis-dev
    # executable headers: pefile reads what the cross compilers (mingw-w64, when present) build; file names the kind;
    # the cross binutils link the executables the header fuzzer starts from
    python3-pefile file binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
)

# The oracle scripts (scripts/make-*-oracle.sh) build probe programs with mingw-w64 and run them under
# Wine; only `scripts/bootstrap.sh --oracles` installs those, since the tests read committed tables.
if [[ ${1:-} == --oracles ]]; then
    packages+=(wine64 gcc-mingw-w64-x86-64)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "bootstrap: installing ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
