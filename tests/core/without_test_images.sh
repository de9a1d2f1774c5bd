#!/bin/bash
# The core tests pointed at a folder that does not exist: listing them still works, and
# the data check fails naming the folder.
# Usage: without_test_images.sh CORE_TESTS
set -u
tests=$1
missing=$(mktemp -u /tmp/quorv-no-images.XXXXXX)
export QUORV_TESTDATA_DIR=$missing
fail() { echo "FAIL: $*"; exit 1; }

list=$("$tests" --gtest_list_tests 2>&1) || fail "listing aborted: $list"
grep -q "EveryFolderHoldsItsImages" <<<"$list" || fail "data check not listed: $list"

out=$("$tests" --gtest_filter='ThirdPartyData.*:Files/PngSuite.*:Files/GoodBmp.*' 2>&1) &&
  fail "passed without test images"
grep -q "no .png files in the test data folder \"$missing/pngsuite/png\"" <<<"$out" ||
  fail "no message naming the folder: $out"
echo "ok"
