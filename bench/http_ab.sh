#!/usr/bin/env bash
# Requests per second of the program's HTTP server beside the yardstick Beast
# server (beast_anchor_server), both loaded by ab with the trivial module
# request, with and without keep-alive (-k), at 1 and 8 clients. Each round
# starts every server afresh and runs them one after the other, in an order
# that turns from round to round; the ratio is the program's requests over
# the yardstick's, summed over the rounds. No time is asserted.
#
# usage: bench/http_ab.sh [options]
#   --build DIR      build tree holding cli/kelocli and bench/beast_anchor_server
#                    (default: build/release)
#   --program PATH   a program to measure; may be given more than once to
#                    compare builds in the same rounds (default: DIR/cli/kelocli)
#   --rounds N       rounds (default 5)
#   --requests N     requests per ab run and client (default 250)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
programs=()
rounds=5
per_client=250
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --program) programs+=("$(realpath "$2")"); shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --requests) per_client="$2"; shift 2 ;;
    *) echo "http_ab.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || programs=("$build/cli/kelocli")
anchor="$build/bench/beast_anchor_server"
for tool in ab curl python3; do
  command -v "$tool" >/dev/null || { echo "http_ab.sh: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done
for p in "$anchor" "${programs[@]}"; do
  [ -x "$p" ] || { echo "http_ab.sh: $p is not built" >&2; exit 1; }
done

# A home of its own: settings, tables and the module stay out of the user's.
home="$(mktemp -d /tmp/kelo-http-ab.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/scripts" "$home/config" "$home/data"
echo 'export function run(a, b) { return (a || 0) + (b || 0); }' >"$home/scripts/trivial.js"
body="$home/body.json"
printf '%s' '{"modulePath":"trivial.js","functionName":"run","args":[2,3]}' >"$body"

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Starts server $1 (index into names: 0 the yardstick, k the k-th program);
# sets started_pid and started_port once it answers.
start_server() {
  local index="$1" port
  if [ "$index" -eq 0 ]; then
    coproc ANCHOR_PROC { exec "$anchor" 0; }
    started_pid=$ANCHOR_PROC_PID
    read -r port <&"${ANCHOR_PROC[0]}"
  else
    port="$(free_port)"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=offscreen \
      "${programs[$((index - 1))]}" --script-dir "$home/scripts" -s -c --port "$port" >"$home/server.log" 2>&1 &
    started_pid=$!
  fi
  pids+=("$started_pid")
  started_port="$port"
  for _ in $(seq 1 400); do
    if curl -s -o /dev/null --max-time 2 --data-binary @"$body" "http://127.0.0.1:$port/"; then
      return 0
    fi
    sleep 0.05
  done
  echo "http_ab.sh: server $index did not come up" >&2
  exit 1
}

stop_server() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Prints the seconds ab took for `clients` x per_client requests.
run_ab() {
  local port="$1" clients="$2" keepalive="$3" out
  local args=(-q -n $((clients * per_client)) -c "$clients" -p "$body" -T application/json)
  [ "$keepalive" = 1 ] && args+=(-k)
  out="$(ab "${args[@]}" "http://127.0.0.1:$port/" 2>&1)" || { echo "$out" >&2; exit 1; }
  if ! grep -q '^Failed requests: *0$' <<<"$out" || grep -q '^Non-2xx' <<<"$out"; then
    echo "http_ab.sh: failed requests:" >&2
    echo "$out" >&2
    exit 1
  fi
  awk '/^Time taken for tests:/ { print $5 }' <<<"$out"
}

servers=$((${#programs[@]} + 1))
declare -A seconds
echo "load: $(uptime)"
for round in $(seq 1 "$rounds"); do
  for keepalive in 0 1; do
    for clients in 1 8; do
      for offset in $(seq 0 $((servers - 1))); do
        index=$(((offset + round) % servers))
        start_server "$index"
        t="$(run_ab "$started_port" "$clients" "$keepalive")"
        stop_server "$started_pid"
        key="$keepalive,$clients,$index"
        seconds[$key]="$(awk -v a="${seconds[$key]:-0}" -v b="$t" 'BEGIN { print a + b }')"
      done
    done
  done
  echo "round $round done"
done
echo "load: $(uptime)"

printf '%-12s %-8s %-10s %12s %12s %8s\n' mode clients server "anchor r/s" "server r/s" ratio
for keepalive in 0 1; do
  mode=$([ "$keepalive" = 1 ] && echo "ab -k" || echo "ab")
  for clients in 1 8; do
    requests=$((rounds * clients * per_client))
    anchor_s="${seconds[$keepalive,$clients,0]}"
    for index in $(seq 1 ${#programs[@]}); do
      program_s="${seconds[$keepalive,$clients,$index]}"
      awk -v m="$mode" -v c="$clients" -v i="$index" -v n="$requests" -v a="$anchor_s" -v p="$program_s" \
        'BEGIN { printf "%-12s %-8s %-10s %12.0f %12.0f %8.2f\n", m, c, "program" i, n / a, n / p, a / p }'
    done
  done
done
for index in $(seq 1 ${#programs[@]}); do echo "program$index: ${programs[$((index - 1))]}"; done
