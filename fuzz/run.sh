#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it for a while.
#   fuzz/run.sh <target> [seconds] [extra libFuzzer options...]
# <target> is a folder under fuzz/ (descriptor, inputreport, ...); its executable is fuzz_<target>.
# Starting inputs come from fuzz/<target>/examples when that folder exists; the growing corpus and any crash files
# stay in the build directory (PINKEYS_FUZZ_BUILD_DIR, default build-fuzz).
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 <target> [seconds] [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PINKEYS_FUZZ_BUILD_DIR:-$root/build-fuzz}
PINKEYS_FUZZ_BUILD_DIR=$build "$root/fuzz/build.sh" "$target"

corpus="$build/corpus/$target"
artifacts="$build/artifacts/$target/"
mkdir -p "$corpus" "$artifacts"
inputs=("$corpus")
if [[ -d "$root/fuzz/$target/examples" ]]; then
    inputs+=("$root/fuzz/$target/examples")
fi
exec "$build/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$@" "${inputs[@]}"
