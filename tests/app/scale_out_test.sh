#!/usr/bin/env bash
# The README's recipe for spreading a batch over hosts with GNU parallel, run against two
# stand-in hosts: "ssh HOST COMMAND" runs COMMAND in a home folder of HOST's own, so every input
# has to travel there with --transferfile and every result back with --return. The results must
# equal a single-machine run.
# Usage: scale_out_test.sh MIEN_CLI
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >fake-ssh <<'EOF'
#!/usr/bin/env bash
# ssh [options] HOST COMMAND...: COMMAND runs in $FAKE_HOSTS/HOST, logged with the host's name.
while [[ $# -gt 0 && $1 == -* ]]; do shift; done
host=$1; shift
[[ ${1:-} == -- ]] && shift
mkdir -p "$FAKE_HOSTS/$host"
cd "$FAKE_HOSTS/$host"
# sshd starts the command with the user's login shell in SHELL, which GNU parallel's remote
# worker execs; the test may itself run without SHELL set.
SHELL=$(getent passwd "$(id -u)" | cut -d: -f7)
export SHELL=${SHELL:-/bin/sh}
echo "$host $*" >>"$FAKE_HOSTS/log"
exec bash -c "$*"
EOF
chmod +x fake-ssh
export FAKE_HOSTS=$work/hosts
mkdir -p hosts photos

# Inputs of several sizes and shades.
for i in $(seq 1 12); do
  "$cli" thumb "shade$i.jpg" "tile$i.bmp" --tile "$((20 + 7 * i))x$((15 + 3 * i))"
  "$cli" sobel "tile$i.bmp" "photos/photo$i.bmp" >/dev/null
done

"$cli" gray photos/*.bmp -o single

# The recipe: one photo per job, two job slots per host, each job in a folder of its own that
# shares no parent folder with another job's (clean-up removes a job's emptied parent folders).
(cd photos && ls *.bmp | parallel --ssh "$work/fake-ssh" --sshlogin 2/hostA,2/hostB --workdir "mien-$$-{#}" \
  --transferfile {} --return gray/{} --cleanup \
  "mkdir -p gray && $cli gray {} -o gray -j 1")

diff -r single photos/gray
# Both hosts sent results back.
grep -q "^hostA .*rsync --server --sender .*photo.*bmp" hosts/log
grep -q "^hostB .*rsync --server --sender .*photo.*bmp" hosts/log
# --cleanup leaves no input or result behind on the hosts.
if find hosts -name '*.bmp' | grep -q .; then
  echo "files left on the hosts:" && find hosts -name '*.bmp'
  exit 1
fi

# A job array: shares K/N of the whole list, run apart, give the same results.
for k in 1 2 3; do "$cli" gray photos/photo*.bmp -o sharded --shard "$k/3" -j 1; done
diff -r single sharded
echo "scale-out recipe: results equal the single-machine run"
