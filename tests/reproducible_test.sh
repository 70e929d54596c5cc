#!/usr/bin/env bash
# Builds the release twice and checks that the two give the same bytes,
# varying what Debian's reprotest varies: make dist runs in two clean clones
# of the last commit, in folders of different names and depths, one after the
# other, the second in another time zone, locale and umask. The two
# SHA256SUMS must be the same; for an artifact that differs, diffoscope says
# where. The tests are not built, which changes no artifact.
#
# Arguments: WORK_DIR (emptied first; the clones and their logs stay there)
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

work=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$source_dir" rev-parse HEAD)
command -v diffoscope >/dev/null ||
  fail "diffoscope is not installed (Debian package diffoscope-minimal)"
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# Clones the commit into $1 and runs make dist there with umask $2 and the
# environment that follows. Nothing of the calling make is passed on: the
# clone finds its own time stamp from its history.
dist_in_clone() {
  local dir=$1 mask=$2
  shift 2
  mkdir -p "$(dirname "$dir")"
  (
    umask "$mask"
    git clone -q --no-checkout "$source_dir" "$dir"
    git -C "$dir" checkout -q "$commit"
    cd "$dir"
    env -u SOURCE_DATE_EPOCH -u MAKEFLAGS -u MFLAGS -u MAKELEVEL "$@" \
      make dist CMAKE_FLAGS=-DBUILD_TESTING=OFF
  ) >"$dir.log" 2>&1 || fail "make dist in $dir failed: $(tail -n 40 "$dir.log")"
}

first=$work/first
second=$work/second/a/deeper/folder
start=$(date +%s)
dist_in_clone "$first" 022 TZ=UTC LC_ALL=C
echo "first build: $(($(date +%s) - start)) s"
start=$(date +%s)
dist_in_clone "$second" 002 TZ=NZST-12NZDT LC_ALL=C.UTF-8
echo "second build: $(($(date +%s) - start)) s"

if cmp -s "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
  cat "$first/dist/SHA256SUMS"
  echo "reproducible: both builds gave the same artifacts"
  exit 0
fi
diff -u "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" >&2 || true
while read -r _ name; do
  cmp -s "$first/dist/$name" "$second/dist/$name" && continue
  echo "== $name differs:" >&2
  diffoscope --text - "$first/dist/$name" "$second/dist/$name" 2>&1 |
    head -n 200 >&2 || true
done <"$first/dist/SHA256SUMS"
fail "the two builds differ"
