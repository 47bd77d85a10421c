#!/usr/bin/env bash
# A real ctest run with scripts/test.sh's retry: the suites that failed once, by an exit code, a crash or a
# time-out, and the one that failed both times are named, each once; the suites that passed at once are not.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/retried-suites.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each "once" suite fails while its mark is missing and leaves the mark behind.
once() { echo "if [ -e $work/$1 ]; then exit 0; fi; touch $work/$1; $2"; }
cat >"$work/CTestTestfile.cmake" <<CMAKE
add_test(passes "true")
add_test(fails_once "sh" "-c" "$(once fails_once 'exit 1')")
add_test(crashes_once "sh" "-c" "$(once crashes_once 'kill -SEGV \$\$')")
add_test(times_out_once "sh" "-c" "$(once times_out_once 'exec sleep 600')")
set_tests_properties(times_out_once PROPERTIES TIMEOUT 10)
add_test(fails_twice "false")
add_test(passes_too "sh" "-c" "echo '***Failed in its own output'")
CMAKE
(cd "$work" && ctest --output-on-failure -j3 --repeat until-pass:2) >"$work/log" 2>&1 || true
got=$(retried_suites "$work/log" | tr '\n' ' ')
want="crashes_once fails_once fails_twice times_out_once "
if [[ $got != "$want" ]]; then
    echo "retried suites: got '$got', want '$want'; ctest printed:"
    cat "$work/log"
    exit 1
fi
echo "retried suites: $got"
