#!/usr/bin/env bash
# The set-up script must never let apt-get remove a package that conflicts with ours, and must
# name the package that stands in the way. apt-get, dpkg-query and sudo are fakes here.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tree/scripts"
cp "$top/scripts/setup.sh" "$work/tree/scripts/"
: > "$work/tree/scripts/packages.extra"

cat > "$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
[ "${@: -1}" = "libboost1.81-dev" ] && exit 1   # the one missing package
echo "install ok installed"
FAKE
cat > "$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
case " $* " in
  *" update "*) exit 0 ;;
  *" -s "*) echo "Inst libboost1.81-dev"; echo "Remv libboost-dev [1.74.0.3]"; echo "Remv libboost-all-dev [1.74.0.3]"; exit 0 ;;
  *" --no-remove "*) echo "E: Packages need to be removed but remove is disabled." >&2; exit 100 ;;
  *) touch "$FAKE_REMOVED"; exit 0 ;;
esac
FAKE
printf '#!/usr/bin/env bash\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*

cd "$work/tree"
err=$(FAKE_REMOVED="$work/removed" PATH="$work/bin:$PATH" bash -c 'source scripts/setup.sh' 2>&1 >/dev/null)
rc=$?
fail() { echo "FAIL: $*"; echo "$err"; exit 1; }
[ $rc -ne 0 ] || fail "the set-up went on although the install was refused"
[ ! -e "$work/removed" ] || fail "apt-get was allowed to remove packages"
grep -q "libboost-dev" <<<"$err" || fail "the message does not name the conflicting package"
grep -q "libboost-all-dev" <<<"$err" || fail "the message does not name every conflicting package"
echo "ok"
