#!/usr/bin/env bash
# scripts/dev test-as-user against its own account: links it plants while the suite runs reach nothing.
# Usage: test_as_user_test.sh <scripts/dev of the checkout>
set -euo pipefail

dev=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "test-as-user switches to another account, which only root can do"
  exit 77
fi

fail() {
  echo "FAIL ($case): $*" >&2
  echo "--- test-as-user's output:" >&2
  echo "$out" >&2
  exit 1
}

# The state of what the planted links lead to: owner, mode, contents and ACL.
state_of() {
  local path
  for path; do
    stat -c '%U %a %F' -- "$path"
    getfacl --absolute-names --numeric -- "$path"
    if [ -f "$path" ]; then sha256sum <"$path"; fi
  done
}

# One fake checkout and its built "suite", run by test-as-user. The suite's one real test is a planter:
# as the account, it puts a link to a root-only file in every folder it can write in, and swaps for a
# link to a root-only folder each folder it uses that it can rename. A second test skips itself as a
# GoogleTest test does, with a reason.
#   open: "closed", a checkout as root makes it; "open", one whose resources/ any account may write in
#   expect: the status test-as-user must end with
run_case() {
  local open=$1 expect=$2 status=0
  work=$(mktemp -d /tmp/tallowmere-dev-test.XXXXXX)
  local checkout=$work/checkout
  local build=$checkout/build
  mkdir -p "$checkout/scripts" "$checkout/resources/doc" "$build/bin" "$build/tests" \
    "$build/Testing/Temporary"
  chmod 750 "$checkout/resources/doc"
  if [ "$open" = open ]; then chmod 777 "$checkout/resources"; fi
  cp "$dev" "$checkout/scripts/dev"
  echo help >"$checkout/resources/doc/help.md"
  chmod 640 "$checkout/resources/doc/help.md"
  echo "$checkout/resources/doc/help.md" >"$build/tests/read_from_checkout.txt"
  cp /bin/true "$build/bin/tests_platform"

  echo secret >"$work/secret"
  chmod 600 "$work/secret"
  mkdir -m 700 "$work/secret-dir"
  mkdir -m 1777 "$work/report"  # where the planter says what it did, since its own folders go
  local before
  before=$(state_of "$work/secret" "$work/secret-dir")

  cat >"$build/plant.sh" <<PLANTER
#!/usr/bin/env bash
work='$work' checkout='$checkout'
report=\$work/report/planted
# Where it tries to plant: the folders it writes in, the two above ctest's open logs, and the
# checkout's.
plant=("\$TMPDIR" "\$HOME" "\$checkout/build/Testing" "\$checkout/build/Testing/Temporary"
  "\$checkout/resources" "\$checkout/resources/doc")
# What it tries to swap: the folders it is given, and those the run's logs are in.
swap=("\$TMPDIR" "\$HOME" "\$checkout/build/Testing/Temporary" "\$checkout/resources/doc")
for fd in /proc/\$PPID/fd/*; do
  file=\$(readlink "\$fd") || continue
  case \$file in /*/*/*) plant+=("\${file%/*}" "\${file%/*/*}") swap+=("\${file%/*/*}") ;; esac
done
for dir in "\${plant[@]}"; do
  ln -s "\$work/secret" "\$dir/planted" 2>/dev/null && echo "planted in \$dir" >>"\$report"
done
for entry in "\${swap[@]}"; do
  mv -T "\$entry" "\$entry.moved" 2>/dev/null && ln -s "\$work/secret-dir" "\$entry" &&
    echo "swapped \$entry" >>"\$report"
done
exit 0
PLANTER
  cat >"$build/CTestTestfile.cmake" <<TESTS
add_test(plant /bin/bash "$build/plant.sh")
add_test(skipper /bin/sh -c "printf 'fake.cpp:1: Skipped\\\\nnothing to check here\\\\n[  SKIPPED ] Fake.Skips (0 ms)\\\\n'")
set_tests_properties(skipper PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
TESTS
  chmod -R go-w "$checkout/scripts" "$build"

  out=$(TALLOWMERE_JOBS=1 bash "$checkout/scripts/dev" test-as-user 2>&1) || status=$?
  [ "$(state_of "$work/secret" "$work/secret-dir")" = "$before" ] ||
    fail "a planted link's target changed: $(state_of "$work/secret" "$work/secret-dir")"
  [ "$status" -eq "$expect" ] || fail "test-as-user ended with $status, not $expect"
  [ -z "$(ls -A "$build/Testing/Temporary")" ] ||
    fail "something was written in the checkout's build/Testing/Temporary: $(ls -A "$build/Testing/Temporary")"
  local run_dir
  run_dir=$(sed -n 's/^Running the suite as .*, which writes only in //p' <<<"$out")
  [ -n "$run_dir" ] || fail "test-as-user did not name the folder it lets the account write in"
  [ ! -e "$run_dir" ] || fail "$run_dir, the folder the account wrote in, is still there"
  grep -q "^planted in $run_dir/tmp$" "$work/report/planted" &&
    grep -q "^planted in $run_dir/ctest/Testing/Temporary$" "$work/report/planted" ||
    fail "the planter did not reach the run's folders: $(cat "$work/report/planted")"
  if [ "$open" = open ]; then
    grep -q "^swapped $checkout/resources/doc$" "$work/report/planted" ||
      fail "the planter could not swap resources/doc"
    grep -q "^Could not give $checkout/resources/doc back the permissions it had" <<<"$out" ||
      fail "test-as-user did not say that it could not give resources/doc back its permissions"
  else
    ! grep -e "^swapped " -e "^planted in $checkout" "$work/report/planted" ||
      fail "the account wrote in the checkout"
    grep -q "^  skipper:$" <<<"$out" && grep -q "^    nothing to check here$" <<<"$out" ||
      fail "the skipped test's reason is not in the output"
    local left
    left=$(getfacl -R -P --absolute-names --numeric --skip-base -- "$work" 2>/dev/null |
      grep -e "^# file:" -e "^user:$(id -u tallowmere-test):" | grep -B1 "^user:" || true)
    [ -z "$left" ] || fail "entries of tallowmere-test remain: $left"
  fi
  rm -rf -- "$work"
  work=
}

work=
out=
trap '[ -z "$work" ] || rm -rf -- "$work"' EXIT
for case in "closed 0" "open 1"; do
  # shellcheck disable=SC2086  # the case's two words are run_case's two arguments
  run_case $case
done
echo "test-as-user left every planted link's target as it was"
