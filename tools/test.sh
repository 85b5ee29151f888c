#!/usr/bin/env bash
# Builds and runs the whole test suite: a plain build, run as it is, under a time zone west of
# UTC and under a German locale; the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer; the ring-buffer and receive-thread tests under ThreadSanitizer;
# then each fuzz target for a bounded time.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

# Seconds each fuzz target runs (they run side by side).
FUZZ_SECONDS=${LUMORA_FUZZ_SECONDS:-25}
ZONE=America/New_York
LOCALE_NAME=de_DE.UTF-8

status=0
run_ctest() {
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@" || status=1
}

# True when the locale is there, generating it if it is not.
have_locale() {
  local pattern='^de_DE\.utf-\?8$'
  locale -a 2>/dev/null | grep -i "$pattern" >/dev/null && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 "$LOCALE_NAME" >/dev/null 2>&1 || true
  locale -a 2>/dev/null | grep -i "$pattern" >/dev/null
}

echo "== build and test"
configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_BENCH=ON
run_ctest "$ROOT/build"

echo "== the same suite under TZ=$ZONE"
if [ -e "/usr/share/zoneinfo/$ZONE" ]; then
  TZ=$ZONE run_ctest "$ROOT/build"
else
  echo "no zone $ZONE (tzdata): this run is left out"
fi

echo "== the same suite under LANG and LC_ALL $LOCALE_NAME"
if have_locale; then
  LANG=$LOCALE_NAME LC_ALL=$LOCALE_NAME run_ctest "$ROOT/build"
else
  echo "the locale $LOCALE_NAME could not be generated: this run is left out"
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=address,undefined
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$ROOT/build-asan"

echo "== ThreadSanitizer: ring buffer and receive thread"
configure_and_build "$ROOT/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=thread -- link_thread_tests terminal_tests
TSAN_OPTIONS=halt_on_error=1 run_ctest "$ROOT/build-tsan" -L threads

echo "== fuzz targets, ${FUZZ_SECONDS} s each"
configure_and_build "$ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DLUMORA_FUZZ=ON -DLUMORA_BUILD_TESTS=OFF -- fuzz_targets
# Each target starts from its seeds and from every input kept from an earlier failure; the
# inputs it finds go to build-fuzz/corpus, and a failing one is kept in fuzz/regressions/<target>/,
# where the plain suite replays it from then on.
targets=()
pids=()
for dir in "$ROOT"/fuzz/corpus/*/; do
  t=$(basename "$dir")
  mkdir -p "$ROOT/build-fuzz/corpus/$t" "$ROOT/fuzz/regressions/$t"
  ASAN_OPTIONS=quarantine_size_mb=64:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$ROOT/build-fuzz/fuzz/fuzz_$t" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$ROOT/fuzz/regressions/$t/" \
    "$ROOT/build-fuzz/corpus/$t" "$ROOT/fuzz/corpus/$t" "$ROOT/fuzz/regressions/$t" \
    >"$ROOT/build-fuzz/fuzz_$t.log" 2>&1 &
  targets+=("$t")
  pids+=($!)
done
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$ROOT/build-fuzz/fuzz_$t.log" | grep -o '[0-9]*$') inputs, no failure"
  else
    tail -n 40 "$ROOT/build-fuzz/fuzz_$t.log"
    echo "FUZZ TARGET FAILED: $t (the input is kept in fuzz/regressions/$t/)"
    status=1
  fi
done

if [ $status -ne 0 ]; then
  echo "TESTS FAILED"
else
  echo "ALL TESTS PASSED"
fi
exit $status
