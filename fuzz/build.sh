#!/usr/bin/env bash
# Configures the fuzz build with clang and builds libFuzzer targets.
#   fuzz/build.sh [target...]
# <target> is a folder under fuzz/ (descriptor, inputreport, ...); without one, every target is built.
# The build folder is PINKEYS_FUZZ_BUILD_DIR (default build-fuzz); the executables land in its bin/ as
# fuzz_<target>. CMAKE_CXX_COMPILER_LAUNCHER and CMAKE_C_COMPILER_LAUNCHER in the environment (ccache)
# are used when set.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PINKEYS_FUZZ_BUILD_DIR:-$root/build-fuzz}

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for dir in "$root"/fuzz/*/; do
        [[ -f "$dir/CMakeLists.txt" ]] && targets+=("$(basename "$dir")")
    done
fi
for target in "${targets[@]}"; do
    if [[ ! -f "$root/fuzz/$target/CMakeLists.txt" ]]; then
        echo "$0: no fuzz target '$target' (expected fuzz/$target/CMakeLists.txt)" >&2
        exit 2
    fi
done
for tool in clang clang++; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is needed (Debian: apt-get install clang libclang-rt-dev)" >&2
        exit 2
    fi
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPINKEYS_BUILD_FUZZ=ON -DPINKEYS_BUILD_TESTS=OFF -DPINKEYS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${PINKEYS_FUZZ_JOBS:-2}" --target "${targets[@]/#/fuzz_}"
