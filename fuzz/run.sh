#!/usr/bin/env bash
# Runs the fuzz targets built in BUILD_DIR one after the other, each for
# FUZZ_SECONDS (60 unless set), with libFuzzer's own output. Each starts
# from its seeds (fuzz/corpus/<target>) copied into BUILD_DIR/fuzz-corpus,
# where what it finds new stays for the next run; an input that finds a
# fault is kept in BUILD_DIR/fuzz-findings. Fails on any finding and on a
# target that does not run at all.
# Usage: run.sh BUILD_DIR [TARGET[:SECONDS]...]; a target's own SECONDS
# stand for FUZZ_SECONDS. FUZZ_FLAGS adds libFuzzer options.
set -uo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "$1")
shift
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dictionary settings colour entry import progress remote)

# Leaks and undefined behaviour end a run as a crash does; the system
# libraries' own leaks are those the sanitizer build of the tests ignores.
# A smaller quarantine for freed memory than the default 256 MiB keeps the
# runs from touching fresh pages all the time (a fifth less time for the
# configuration target here).
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=32
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export NO_AT_BRIDGE=1

summary=()
failed=0
for given in "${targets[@]}"; do
    target=${given%%:*}
    target_seconds=$seconds
    [ "$given" = "$target" ] || target_seconds=${given#*:}
    program=$build/fuzz/fuzz_$target
    corpus=$build/fuzz-corpus/$target
    findings=$build/fuzz-findings/$target
    log=$build/fuzz-logs/$target.log
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    if [ ! -x "$program" ] || [ ! -d "fuzz/corpus/$target" ]; then
        summary+=("$target: FAILED, no program $program or no seeds fuzz/corpus/$target")
        failed=1
        continue
    fi
    cp -n fuzz/corpus/"$target"/* "$corpus"/

    echo "=== fuzz_$target for $target_seconds s"
    # shellcheck disable=SC2086 # FUZZ_FLAGS holds several options.
    "$program" -max_total_time="$target_seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$findings/" ${FUZZ_FLAGS:-} "$corpus" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    if [ "$status" -ne 0 ]; then
        input=$(sed -n 's/.*Test unit written to //p' "$log")
        summary+=("$target: FAILED (exit $status), the input is ${input:-in $findings}, the output in $log")
        failed=1
    elif [ -z "$runs" ] || [ "$runs" -eq 0 ]; then
        summary+=("$target: FAILED, it ran no input (output in $log)")
        failed=1
    else
        summary+=("$target: $runs runs in ${time:-?} s, no finding")
    fi
done

echo "=== fuzzing"
printf '%s\n' "${summary[@]}"
exit $failed
