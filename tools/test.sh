#!/usr/bin/env bash
# Builds and runs the whole test suite: a plain build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the ring-buffer and receive-thread tests under ThreadSanitizer.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}"

status=0
run_ctest() {
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@" || status=1
}

echo "== build and test"
configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_BENCH=ON
run_ctest "$ROOT/build"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=address,undefined
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$ROOT/build-asan"

echo "== ThreadSanitizer: ring buffer and receive thread"
configure_and_build "$ROOT/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=thread -- link_thread_tests terminal_tests
TSAN_OPTIONS=halt_on_error=1 run_ctest "$ROOT/build-tsan" -L threads

if [ $status -ne 0 ]; then
  echo "TESTS FAILED"
else
  echo "ALL TESTS PASSED"
fi
exit $status
