#!/usr/bin/env bash
# tools/fetch-npm.js without the network: a tarball that does not match the
# pinned sha512 is refused in one line and status 1, with nothing unpacked
# and an npm already in place left as it was; one that matches is unpacked
# whole; the proxy follows HTTPS_PROXY and NO_PROXY.  Skipped (77) without
# node.
#   bash tests/test_fetch_npm.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_only.sh" "$@"
fetch="$src/tools/fetch-npm.js"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small stand-in for the npm tarball (its files under package/), and a
# copy with one byte changed.
mkdir -p "$work/pack/package/bin"
echo 'console.log("stand-in npm")' >"$work/pack/package/bin/npm-cli.js"
tar -czf "$work/npm.tgz" -C "$work/pack" package
cp "$work/npm.tgz" "$work/tampered.tgz"
printf '\x00' | dd of="$work/tampered.tgz" bs=1 seek=20 conv=notrunc status=none

# The stand-in does not match the pinned release's integrity: refused.
out=$(node "$fetch" "$work/npm" "$work/npm.tgz" 2>&1)
rc=$?
want="fetch-npm: npm-$(node -p "require('$fetch').VERSION").tgz does not match its pinned sha512 integrity; refused, nothing unpacked"
[ $rc -eq 1 ] || fail "a tarball of another hash: status $rc, not 1"
[ "$out" = "$want" ] || fail "a tarball of another hash printed '$out'"
[ ! -e "$work/npm" ] || fail "a tarball of another hash was unpacked"
[ -z "$(ls -A "$work" | grep '^\.npm-')" ] || fail "a refused tarball left a staging folder"
out=$(node "$fetch" "$work/npm" "$work/missing.tgz" 2>&1)
[[ $out =~ ^fetch-npm:\ reading\ .*missing.tgz\ failed:\ ENOENT ]] || fail "a missing tarball printed '$out'"

# Against an integrity it matches, the stand-in is unpacked whole; the
# tampered copy then is refused and the npm in place stays.
node - "$fetch" "$work" <<'EOF' || fail "unpacking against the integrity (see above)"
const [fetchPath, work] = process.argv.slice(2);
const assert = require('assert');
const crypto = require('crypto');
const fs = require('fs');
const { matches, unpack, proxyFor } = require(fetchPath);
const good = fs.readFileSync(`${work}/npm.tgz`);
const tampered = fs.readFileSync(`${work}/tampered.tgz`);
const integrity = `sha512-${crypto.createHash('sha512').update(good).digest('base64')}`;
assert.ok(matches(good, integrity));
assert.ok(!matches(tampered, integrity));
assert.ok(!matches(good, integrity.replace('sha512-', 'sha256-')), 'another algorithm');
assert.ok(!matches(good, 'sha512-'), 'an empty hash');
unpack(good, integrity, `${work}/npm`);
assert.strictEqual(fs.readFileSync(`${work}/npm/bin/npm-cli.js`, 'utf8'), 'console.log("stand-in npm")\n');
assert.strictEqual(fs.readFileSync(`${work}/npm/.integrity`, 'utf8'), `${integrity}\n`);
assert.throws(() => unpack(tampered, integrity, `${work}/npm`), /does not match its pinned sha512/);
assert.ok(fs.existsSync(`${work}/npm/bin/npm-cli.js`), 'the npm in place was removed');
assert.deepStrictEqual(fs.readdirSync(work).filter((f) => f.startsWith('.npm-')), []);

// HTTPS_PROXY, unless NO_PROXY names the host or a domain above it.
const url = new URL('https://registry.npmjs.org/npm/-/npm.tgz');
const cases = [
  [{}, null],
  [{ HTTPS_PROXY: 'http://proxy:3128' }, 'http://proxy:3128/'],
  [{ https_proxy: 'proxy:8080' }, 'http://proxy:8080/'],
  [{ HTTPS_PROXY: 'http://proxy:3128', NO_PROXY: 'localhost,.npmjs.org' }, null],
  [{ HTTPS_PROXY: 'http://proxy:3128', no_proxy: 'registry.npmjs.org' }, null],
  [{ HTTPS_PROXY: 'http://proxy:3128', NO_PROXY: '*' }, null],
  [{ HTTPS_PROXY: 'http://proxy:3128', NO_PROXY: 'pmjs.org,example.org' }, 'http://proxy:3128/'],
];
for (const [env, want] of cases) {
  const proxy = proxyFor(url, env);
  assert.strictEqual(proxy && proxy.href, want, JSON.stringify(env));
}
EOF

if [ $fails -eq 0 ]; then echo "fetch-npm tests passed"; exit 0; fi
exit 1
