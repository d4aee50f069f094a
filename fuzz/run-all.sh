#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each in turn for a while, then prints one line per
# target: executions, executions per second, crash files and the corpus size.
#   fuzz/run-all.sh [seconds per target, default 60] [libFuzzer options...]
# Crash files stay in the build directory (PINKEYS_FUZZ_BUILD_DIR, default build-fuzz) under
# artifacts/<target>/; the exit status is 1 when any target found one.
set -uo pipefail

seconds=${1:-60}
shift $(($# < 1 ? $# : 1))
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PINKEYS_FUZZ_BUILD_DIR:-$root/build-fuzz}
export PINKEYS_FUZZ_BUILD_DIR=$build

targets=()
for dir in "$root"/fuzz/*/; do
    [[ -f "$dir/CMakeLists.txt" ]] && targets+=("$(basename "$dir")")
done

"$root/fuzz/build.sh" "${targets[@]}" || exit 2

logs="$build/logs"
mkdir -p "$logs"
summary=()
failed=0
for target in "${targets[@]}"; do
    echo "fuzzing $target for $seconds s ..." >&2
    artifacts="$build/artifacts/$target"
    before=$(find "$artifacts" -type f 2>/dev/null | wc -l)
    "$root/fuzz/run.sh" "$target" "$seconds" "$@" >"$logs/$target.log" 2>&1
    status=$?
    after=$(find "$artifacts" -type f 2>/dev/null | wc -l)
    crashes=$((after - before))
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$target.log" | tail -1)
    corpus=$(find "$build/corpus/$target" -type f | wc -l)
    if [[ $status -ne 0 || $crashes -gt 0 ]]; then
        failed=1
        [[ $crashes -eq 0 ]] && crashes="exit $status"
    fi
    summary+=("$(printf '%-14s %12s execs %8s/s  crashes: %-7s corpus: %s' "$target" "${execs:-?}" "${rate:-?}" \
        "$crashes" "$corpus")")
done

printf '%s\n' "${summary[@]}"
echo "logs: $logs" >&2
exit $failed
