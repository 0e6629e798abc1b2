#!/usr/bin/env bash
# demo_run.sh [HEARTH]: boots the sample game with an already built hearth (default build/hearth).
# Packs the sample content twice: v1 (content/) into the app package, v2 (content/ with content/v2/ laid
# over it: some bundles and one script changed) onto the content server. Starts `hearth serve` for the
# update check and nginx for the content on 127.0.0.77, then `hearth run --auto` boots the package
# through the splash, the update (the v2 download) and the start button into Main, which builds its room
# and reacts to a tap. A second run boots again and downloads nothing. ctest runs it as "demo".
set -euo pipefail
cd "$(dirname "$0")/.."
hearth=${1:-build/hearth}
address=127.0.0.77
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP_DEMO:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

echo "== packing the sample content: v1 into the app package, v2 onto the content server"
"$hearth" pack content "$work/v1" --quiet
mkdir -p "$work/src2"
cp -r content/. "$work/src2"
rm -rf "$work/src2/v2"
cp -r content/v2/. "$work/src2"
"$hearth" pack "$work/src2" "$work/v2" --previous "$work/v1" --quiet
# The gateway serves the content-server tree under /LanternHillStudio/.
mkdir -p "$work/root"
mv "$work/v2/cdn" "$work/root/LanternHillStudio"

echo "== starting the update check (hearth serve, $address:8090) and the content server (nginx, $address:8000)"
# The sample's version file has the debug switch on: the development check list (port 8090) is asked.
"$hearth" serve --root "$work/root" --listen "$address:8090" --update-answer true \
  --package "$work/v1/package" > "$work/check.log" 2> "$work/check.err" &
pids+=($!)
nginx=/usr/sbin/nginx
mkdir -p "$work/nginx/tmp"
{
  if [ "$(id -u)" = 0 ]; then echo "user root;"; fi
  cat <<EOF
master_process off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 512; }
http {
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/tmp/body;
  proxy_temp_path $work/nginx/tmp/proxy;
  fastcgi_temp_path $work/nginx/tmp/fastcgi;
  uwsgi_temp_path $work/nginx/tmp/uwsgi;
  scgi_temp_path $work/nginx/tmp/scgi;
  types { text/plain txt hash; application/json json; }
  default_type application/octet-stream;
  server { listen $address:8000; root $work/root; location / { } }
}
EOF
} > "$work/nginx/nginx.conf"
"$nginx" -p "$work/nginx/" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" -g "daemon off;" &
pids+=($!)
for _ in $(seq 100); do grep -q "serving" "$work/check.log" && break; sleep 0.1; done
grep -q "serving" "$work/check.log" || { echo "demo: hearth serve did not start:"; cat "$work/check.err"; exit 1; }
for _ in $(seq 100); do (exec 3<>"/dev/tcp/$address/8000") 2>/dev/null && break; sleep 0.1; done
(exec 3<>"/dev/tcp/$address/8000") 2>/dev/null || { echo "demo: nginx did not start:"; cat "$work/nginx/error.log"; exit 1; }

# Main prints "room ready" with the bed's screen position, then reacts to the tap there.
run() {
  local out rc
  set +e
  out=$("$hearth" run --package "$work/v1/package" --data "$work/data" --auto --fast --until ROOM_TAPPED \
    --tap 540,960@ROOM_READY --timeout 120 2>&1)
  rc=$?
  set -e
  grep -E "^hearth run:|^sample game:" <<<"$out" || true
  last_out=$out
  if [ "$rc" != 0 ]; then
    echo "demo: hearth run ended with exit code $rc; its log:"
    tail -40 <<<"$out"
    exit "$rc"
  fi
}
echo "== first boot: the v2 content is downloaded"
run
grep -q "^hearth run: downloaded [1-9][0-9]* bytes$" <<<"$last_out" || { echo "demo: the first boot downloaded nothing"; exit 1; }
grep -q "^sample game: the bed was tapped" <<<"$last_out" || { echo "demo: the room did not react to the tap"; exit 1; }
echo "== second boot: nothing to download"
run
grep -q "^hearth run: downloaded 0 bytes$" <<<"$last_out" || { echo "demo: the second boot downloaded again"; exit 1; }
echo "== bundle requests nginx answered in both boots: $(grep -c '\.bundle HTTP' "$work/nginx/access.log" || true)"
