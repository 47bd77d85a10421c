#!/usr/bin/env bash
# The one test command: install what is missing, then
#   1. the sanitizer tree (clang, AddressSanitizer and UndefinedBehaviorSanitizer): every suite, and the
#      fuzz targets, which scripts/fuzz.sh then runs from the same tree;
#   2. an optimised build (RelWithDebInfo with g++, as scripts/run.sh builds): the platform's suites
#      (ctest label "platform"), whose shared libraries behave differently once the linker and optimiser
#      have their say (dropped libraries, inlined or folded exports, visibility), and the desktops'
#      window suites (label "window_races"), where a faster program loses races with the window manager
#      that the sanitizer tree's slow one wins. The rest is plain code that the sanitizer build covers.
# Arguments go to both ctest runs (one suite alone: scripts/test.sh -R base_tests). TW_TEST_BUILD_DIR and
# TW_TEST_OPT_BUILD_DIR choose the build folders. A suite that fails is run once more and passes only
# if the second run passes (its first failure stays in the log): a suite that fails twice fails the run.
# A retry is still a finding (a suite that fails once on a busy machine waits for a time somewhere): the
# last line names every suite that was run twice, "== retried suites: NAME [tree], ..." or
# "== retried suites: none", and scripts/ci-budget.sh fails on any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/sanitizer-tree.sh"
source "$root/scripts/lib/retried-suites.sh"
echo "== stage: bootstrap"
"$root/scripts/bootstrap.sh"

build="${TW_TEST_BUILD_DIR:-$root/build/test}"
optimised="${TW_TEST_OPT_BUILD_DIR:-$root/build/test-opt}"
export CCACHE_BASEDIR="$root"
echo "== stage: configure"
configure_sanitizer_tree "$root" "$build"
cmake -S "$root" -B "$optimised" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_SANITIZE=OFF -DTW_TESTS=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
echo "== stage: build: sanitizer tree"
cmake --build "$build" -j"$(nproc)"
echo "== stage: build: optimised platform and window suites"
cmake --build "$optimised" --target platform_tests tunewright tw_keyboard_free tw_send_key tw_frame_stop tw_window_picture -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# ctest in folder $1 with the arguments after $2; the suites it had to run a second time join `retried`,
# marked with the tree's name $2.
retried=()
run_ctest() {
    local folder=$1 tree=$2 out s=0
    shift 2
    out=$(mktemp)
    (cd "$folder" && ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2 "$@") 2>&1 | tee "$out" || s=1
    while IFS= read -r name; do
        retried+=("$name [$tree]")
    done < <(retried_suites "$out")
    rm -f "$out"
    return $s
}
status=0
echo "== stage: ctest: sanitizer tree"
run_ctest "$build" "sanitizer tree" "$@" || status=1
echo "== stage: ctest: optimised platform and window suites"
run_ctest "$optimised" "optimised tree" -L '^(platform|window_races)$' "$@" || status=1
if ((${#retried[@]})); then
    printf -v list '%s, ' "${retried[@]}"
    echo "== retried suites: ${list%, }"
else
    echo "== retried suites: none"
fi
exit $status
