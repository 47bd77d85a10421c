#!/usr/bin/env bash
# Measures CI as the smallest machine that may run it sees it: a fresh clone of this repository's main
# (or the given revision), pinned to two cores, with an empty compiler cache, through .ci/run. Prints the
# wall time of every stage (the "== stage:" lines the scripts print) and the total, and exits with
# .ci/run's status. Run it before closing an issue that adds a suite, a fixture or a build step.
#     scripts/ci-budget.sh [revision, default main]
# TW_BUDGET_CPUS picks the cores (default 0,1: taskset's list); TW_BUDGET_KEEP=1 keeps the clone, its
# builds and the log (otherwise only the log is kept, and its path printed). The disk the run took is
# printed at the end.
# TW_BUDGET_LOAD=1 is the busy mode: a laptop in use. A competing load (stress-ng, one worker a core)
# runs on the same cores for the whole run and is stopped when it ends, fails or is interrupted.
# Start a busy measure from a session of its own (setsid), with nothing else of that session running:
# the scheduler weighs a session's processes together across all cores, and a second measure started
# from the same shell left the run about a quarter of each core against the load's three quarters.
# A suite that scripts/test.sh had to run twice is a finding: the run then fails (exit 3 when .ci/run
# itself passed), naming the suites.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
revision=${1:-main}
cpus=${TW_BUDGET_CPUS:-0,1}
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-ci-budget.XXXXXX")
log="$work/ci.log"
clone="$work/clone"

# The busy mode's load, in a session of its own (so that it takes no Ctrl+C meant for the run and the
# whole of it is stopped at once); stopped whatever way the script ends.
load=""
stop_load() {
    [[ -n $load ]] || return 0
    kill -TERM -- "-$load" 2>/dev/null || true
    wait "$load" 2>/dev/null || true
    load=""
}
trap stop_load EXIT
trap 'echo "ci-budget: interrupted; the run is in $work"; exit 130' INT
trap 'echo "ci-budget: stopped; the run is in $work"; exit 143' TERM

git clone -q --no-hardlinks "$root" "$clone"
git -C "$clone" checkout -q --detach "$(git -C "$root" rev-parse "$revision")"
busy=""
if [[ ${TW_BUDGET_LOAD:-0} == 1 ]]; then
    command -v stress-ng >/dev/null || "$root/scripts/bootstrap.sh"
    workers=$(taskset -c "$cpus" nproc)
    setsid taskset -c "$cpus" stress-ng --cpu "$workers" --quiet >/dev/null 2>&1 &
    load=$!
    busy=", busy: stress-ng --cpu $workers on the same cores"
fi
echo "ci-budget: $(git -C "$clone" log -1 --format='%h %s') on cores $cpus, empty compiler cache$busy"

# A cold machine: its own compiler cache, empty; nothing of the caller's build folders.
export CCACHE_DIR="$work/ccache"
unset TW_TEST_BUILD_DIR TW_TEST_OPT_BUILD_DIR TW_FUZZ_BUILD_DIR TW_FUZZ_JOBS CMAKE_BUILD_PARALLEL_LEVEL

# Every line of the run is stamped; a stage lasts from its "== stage: <name>" line to the next one.
names=()
starts=()
begin=$EPOCHREALTIME
status=0
while IFS= read -r line; do
    now=$EPOCHREALTIME
    printf '%s %s\n' "$now" "$line" >>"$log"
    if [[ $line =~ ^==\ stage:\ (.*)$ ]]; then
        names+=("${BASH_REMATCH[1]}")
        starts+=("$now")
        printf '[%6.0fs] %s\n' "$(awk "BEGIN { print $now - $begin }")" "${BASH_REMATCH[1]}"
    fi
# The status is caught with ||: under errexit a failing run would end the group before it is written.
done < <(cd "$clone" && { s=0; taskset -c "$cpus" .ci/run 2>&1 || s=$?; echo "$s" >"$work/status"; })
end=$EPOCHREALTIME
stop_load
status=$(cat "$work/status" 2>/dev/null || true)

echo
printf '%-50s %8s %8s\n' "stage" "seconds" "min:sec"
for ((i = 0; i < ${#names[@]}; i++)); do
    stop=$end
    ((i + 1 < ${#names[@]})) && stop=${starts[i + 1]}
    s=$(awk "BEGIN { print $stop - ${starts[i]} }")
    printf '%-50s %8.0f %5d:%02d\n' "${names[i]}" "$s" "$((${s%.*} / 60))" "$((${s%.*} % 60))"
done
total=$(awk "BEGIN { print $end - $begin }")
printf '%-50s %8.0f %5d:%02d\n' "total (.ci/run exit ${status:-?})" "$total" "$((${total%.*} / 60))" "$((${total%.*} % 60))"

# The disk the run took (clone, builds, compiler cache): CI's machine shares its disk, and a run that
# fills it fails however fast it is.
echo "disk used by the run: $(du -sh "$work" | cut -f1)"

# The suites run twice (scripts/test.sh's last line, stamped in the log).
retried=$(sed -nE 's/^[0-9.]+ == retried suites: (.*)$/\1/p' "$log" | tail -1)
if [[ -z $retried ]]; then
    echo "retried suites: unknown (scripts/test.sh did not finish)"
elif [[ $retried != none ]]; then
    echo "retried suites: $retried -- a finding: the run fails"
    [[ ${status:-1} != 0 ]] || status=3
else
    echo "retried suites: none"
fi

if [[ ${TW_BUDGET_KEEP:-0} == 1 ]]; then
    echo "kept: $work"
else
    mv "$log" "${TMPDIR:-/tmp}/tw-ci-budget-$(date +%Y%m%d-%H%M%S).log"
    rm -rf "$work"
    echo "log: $(ls -t "${TMPDIR:-/tmp}"/tw-ci-budget-*.log | head -1)"
fi
exit "${status:-1}"
