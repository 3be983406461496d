# shellcheck shell=bash disable=SC2034,SC2154  # sourced: its variables are shared with the script
# What the KWin and GNOME session scripts (kwin-session.sh, gnome-session.sh) share; sourced,
# never run. Each runs a command inside a private compositor on a session bus of its own, as an
# unprivileged test user when started as root, and tears everything down when the command ends,
# fails, times out or is interrupted. They differ only in how the compositor starts; the
# options, the test user, the work folder, the command's output and its exit status are the
# same, and live here once.
#
# The caller sets session_name (the name its messages start with) and session_usage, then
# calls, in this order: session_parse_options "$@", session_require_tools,
# session_use_test_user, session_make_work, session_copy_files (with its own set-up around it),
# session_start_reader, the start of the session in the background (its pid in session_pid),
# and session_finish.

# shellcheck source=session-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/session-common.sh"

# --timeout S, --copy FILE, --env N=V and "--"; sets timeout_s, copies, extra_env and
# session_command. A script's own flags go to its session_option FLAG (true: taken).
session_parse_options() {
  timeout_s=240
  copies=()
  extra_env=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --timeout) timeout_s=$2; shift 2 ;;
      --copy) copies+=("$2"); shift 2 ;;
      --env) extra_env+=("$2"); shift 2 ;;
      --) shift; break ;;
      -*)
        if declare -F session_option >/dev/null && session_option "$1"; then
          shift
        else
          echo "$session_name: unknown option $1" >&2; exit 2
        fi ;;
      *) break ;;
    esac
  done
  [ $# -gt 0 ] || { echo "usage: $session_usage" >&2; exit 2; }
  session_command=("$@")
}

# session_require_tools PACKAGES-FILE TOOL...: stops when a tool is missing.
session_require_tools() {
  local list=$1 tool; shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || [ -x "/usr/bin/$tool" ] ||
      { echo "$session_name: $tool is missing (see tools/packages/$list.txt)" >&2; exit 1; }
  done
}

# session_use_test_user USER: compositors refuse to run as root, so as root everything runs as
# USER (created when missing); otherwise as the caller. Sets as_user (the command prefix) and
# owner (who owns the session's folders).
session_use_test_user() {
  local user=$1
  if [ "$(id -u)" -eq 0 ]; then
    if ! getent passwd "$user" >/dev/null; then
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
        getent passwd "$user" >/dev/null || { echo "$session_name: cannot create the test user $user" >&2; exit 1; }
    fi
    as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)
    owner=$user
  else
    as_user=()
    owner=$(id -un)
  fi
}

# session_make_work PREFIX: the work folder ($work, with bin, home, run and tmp), removed with
# everything the session started when this script ends.
session_make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  chmod 755 "$work"
  mkdir -p "$work/bin" "$work/home" "$work/run" "$work/tmp"
  chmod 700 "$work/run"
  session_pid=
  reader_pid=
  session_on_end session_cleanup
}

session_cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  # The session with everything in it: the buses, the compositor, XWayland, the command and its
  # clients.
  if [ -n "$session_pid" ]; then
    kill -TERM -- "-$session_pid" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 -- "-$session_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$session_pid" 2>/dev/null || true
  fi
  session_end_marked "$work"
  [ -z "$reader_pid" ] || kill "$reader_pid" 2>/dev/null || true
  [ -z "$reader_pid" ] || wait "$reader_pid" 2>/dev/null || true
  rm -rf "$work"
  exit "$rc"
}

# Copies the --copy files into $work/bin, readable by the test user wherever the build tree is,
# and sets args: the command with @BIN@ standing for that folder.
session_copy_files() {
  local f a
  for f in ${copies[@]+"${copies[@]}"}; do cp "$f" "$work/bin/"; done
  args=()
  for a in "${session_command[@]}"; do args+=("${a//@BIN@/$work/bin}"); done
}

# The command's output comes through the pipe $work/out (the session writes it there) to ours;
# its exit status is written to $work/rc.
session_start_reader() {
  touch "$work/rc" && chown "$owner" "$work/rc"
  mkfifo "$work/out" && chown "$owner" "$work/out"
  cat "$work/out" &
  reader_pid=$!
}

# session_finish WHOSE LOG: waits for the session, ends what it left behind, and exits with the
# command's status; when the command never finished, says so with the end of the compositor's
# LOG (WHOSE: "KWin's").
session_finish() {
  wait "$session_pid" || true
  # Whatever the session left behind (its process group, and what left it) goes too.
  kill -KILL -- "-$session_pid" 2>/dev/null || true
  session_end_marked "$work"
  session_pid=
  # The reader ends at the output's end, also when the command never started (a writer that
  # opens and closes the pipe ends it; opening it for reading and writing never blocks).
  exec {unblock}<>"$work/out"
  exec {unblock}>&-
  wait "$reader_pid" 2>/dev/null || true
  reader_pid=
  local rc
  rc=$(cat "$work/rc" 2>/dev/null || true)
  if [ -z "$rc" ]; then
    echo "$session_name: the command did not finish ($1 log follows)" >&2
    tail -n 30 "$2" >&2
    exit 1
  fi
  exit "$rc"
}
