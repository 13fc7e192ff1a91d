#!/usr/bin/env bash
# A launcher built for users can never be driven: it calls none of WebKit's automation functions
# and knows nothing of the scripted dialog answers. The launcher of a build for tests, when given,
# must have both, so this check cannot pass by looking for the wrong names.
#
#   automation_symbols_test.sh USER_LAUNCHER [TEST_LAUNCHER]
set -euo pipefail
fail() { echo "automation: $*" >&2; exit 1; }
# What lets a WebDriver session in: allowing automation on the context, and the session's signals.
symbols='webkit_web_context_set_automation_allowed|webkit_automation_session_set_application_info'
holds() { # BINARY: the automation pieces it holds, one word each
  nm -D --undefined-only "$1" | grep -oE "\b($symbols)\b" | sort -u | tr '\n' ' '
  grep -qa MAVLET_TEST_DIALOGS "$1" && echo -n "MAVLET_TEST_DIALOGS"
  true
}
user=$(holds "$1")
[[ -z $user ]] || fail "the build for users holds: $user"
if (($# > 1)); then
  test=$(holds "$2")
  for piece in webkit_web_context_set_automation_allowed MAVLET_TEST_DIALOGS; do
    [[ $test == *"$piece"* ]] || fail "the build for tests lacks $piece (so this check looks for the wrong names)"
  done
fi
echo "no automation in $1"
