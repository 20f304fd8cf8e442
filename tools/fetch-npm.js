#!/usr/bin/env node
// Puts one pinned npm release in DIR for a machine whose Node.js came
// without npm (Debian's nodejs package): the registry's tarball, checked
// against its pinned sha512 before any of it is unpacked.  Debian's npm
// package would bring some 360 packages for the same job.
//
//   node tools/fetch-npm.js DIR [TARBALL]
//
// DIR/bin/npm-cli.js is then that npm; a DIR that already holds it is
// left as it is.  TARBALL is a file to use instead of the download.  The
// download goes through HTTPS_PROXY (or https_proxy) unless NO_PROXY names
// the registry's host, trusts Node's certificate authorities (Debian's
// Node.js: the system's, /etc/ssl/certs, and NODE_EXTRA_CA_CERTS) and uses
// npm_config_registry when that is set.  A failure is one line naming the
// step, and status 1.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');
const tls = require('tls');
const { spawnSync } = require('child_process');

// npm 10.9 runs on Node.js ^18.17.0 || >=20.5.0 and reads lock files of
// version 3; the integrity is the registry's dist.integrity of the release.
const VERSION = '10.9.11';
const INTEGRITY = 'sha512-PakPh1DVnNuaxWehZ9dDQcvBAmpJq7knHiDWKGSxT58V11cDVCZzLh2N+pjMUaT2aKbjzfpbgtc8MXMegN7IjA==';
const MAX_BYTES = 32 * 1024 * 1024;
const TIME_LIMIT_MS = 120 * 1000;
const MAX_REDIRECTS = 3;

class StepError extends Error {}

function tarballUrl() {
  const registry = (process.env.npm_config_registry || 'https://registry.npmjs.org/').replace(/\/*$/, '/');
  return new URL(`npm/-/npm-${VERSION}.tgz`, registry);
}

// The proxy for an https URL, from HTTPS_PROXY unless NO_PROXY names its
// host (or a domain above it, or is "*"); null for a direct connection.
function proxyFor(url, env = process.env) {
  const proxy = env.https_proxy || env.HTTPS_PROXY || '';
  if (!proxy) return null;
  const host = url.hostname.toLowerCase();
  const skip = (env.no_proxy || env.NO_PROXY || '').split(',').map((s) => s.trim().toLowerCase().replace(/^\*?\./, ''));
  if (skip.some((n) => n === '*' || (n && (host === n || host.endsWith(`.${n}`))))) return null;
  return new URL(/^[a-z]+:\/\//i.test(proxy) ? proxy : `http://${proxy}`);
}

// A TLS socket to url's host, through an HTTP proxy's CONNECT tunnel.
function tunnel(url, proxy, callback) {
  const target = `${url.hostname}:${url.port || 443}`;
  const headers = { host: target };
  if (proxy.username) {
    const user = `${decodeURIComponent(proxy.username)}:${decodeURIComponent(proxy.password)}`;
    headers['proxy-authorization'] = `Basic ${Buffer.from(user).toString('base64')}`;
  }
  const request = (proxy.protocol === 'https:' ? https : http).request({
    host: proxy.hostname, port: proxy.port || (proxy.protocol === 'https:' ? 443 : 80),
    method: 'CONNECT', path: target, headers,
  });
  request.on('connect', (response, socket) => {
    if (response.statusCode !== 200) {
      socket.destroy();
      callback(new StepError(`the proxy ${proxy.host} answered ${response.statusCode} to CONNECT ${target}`));
      return;
    }
    callback(null, tls.connect({ socket, servername: url.hostname }));
  });
  request.on('error', (error) => callback(new StepError(`the proxy ${proxy.host}: ${error.message}`)));
  request.end();
}

// The body of url (at most MAX_BYTES), following a few redirects.
function download(url, redirects = 0) {
  return new Promise((resolve, reject) => {
    const get = (socket) => {
      const options = { timeout: TIME_LIMIT_MS };
      if (socket) options.createConnection = () => socket;
      const request = https.get(url, options, (response) => {
        const { statusCode, headers } = response;
        if ([301, 302, 303, 307, 308].includes(statusCode) && headers.location && redirects < MAX_REDIRECTS) {
          response.resume();
          resolve(download(new URL(headers.location, url), redirects + 1));
          return;
        }
        if (statusCode !== 200) {
          response.resume();
          reject(new StepError(`${url} answered ${statusCode}`));
          return;
        }
        const chunks = [];
        let size = 0;
        response.on('data', (chunk) => {
          size += chunk.length;
          if (size > MAX_BYTES) request.destroy(new StepError(`${url} is larger than ${MAX_BYTES} bytes`));
          else chunks.push(chunk);
        });
        response.on('end', () => resolve(Buffer.concat(chunks)));
        response.on('error', reject);
      });
      request.on('timeout', () => request.destroy(new StepError(`${url} stalled for ${TIME_LIMIT_MS / 1000} s`)));
      request.on('error', reject);
    };
    if (url.protocol !== 'https:') {
      reject(new StepError(`${url} is not an https address`));
      return;
    }
    const proxy = proxyFor(url);
    if (!proxy) get(null);
    else tunnel(url, proxy, (error, socket) => (error ? reject(error) : get(socket)));
  });
}

// Whether data has the sha512 integrity ("sha512-" and its base64).
function matches(data, integrity) {
  const want = Buffer.from(integrity.replace(/^sha512-/, ''), 'base64');
  const have = crypto.createHash('sha512').update(data).digest();
  return integrity.startsWith('sha512-') && want.length === have.length && crypto.timingSafeEqual(want, have);
}

// Unpacks the checked tarball data (its files under package/) into dir: in
// a sibling folder first, which then takes dir's place, so that a failed
// unpack leaves no half of it behind.
function unpack(data, integrity, dir) {
  if (!matches(data, integrity)) {
    throw new StepError(`npm-${VERSION}.tgz does not match its pinned sha512 integrity; refused, nothing unpacked`);
  }
  const parent = path.dirname(path.resolve(dir));
  fs.mkdirSync(parent, { recursive: true });
  const staging = fs.mkdtempSync(path.join(parent, '.npm-'));
  try {
    const tar = spawnSync('tar', ['-xzf', '-', '-C', staging, '--strip-components=1', '--no-same-owner'], { input: data });
    if (tar.error || tar.status !== 0) {
      const why = tar.error ? tar.error.message : String(tar.stderr).trim().split('\n')[0];
      throw new StepError(`unpacking npm-${VERSION}.tgz failed: ${why}`);
    }
    if (!fs.existsSync(path.join(staging, 'bin', 'npm-cli.js'))) {
      throw new StepError(`npm-${VERSION}.tgz holds no bin/npm-cli.js`);
    }
    fs.writeFileSync(path.join(staging, '.integrity'), `${integrity}\n`);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.renameSync(staging, dir);
  } finally {
    fs.rmSync(staging, { recursive: true, force: true });
  }
}

// Whether dir already holds the pinned release.
function present(dir) {
  try {
    return fs.readFileSync(path.join(dir, '.integrity'), 'utf8').trim() === INTEGRITY &&
      fs.existsSync(path.join(dir, 'bin', 'npm-cli.js'));
  } catch {
    return false;
  }
}

async function main(args) {
  if (args.length < 1 || args.length > 2) {
    console.error('usage: node tools/fetch-npm.js DIR [TARBALL]');
    return 2;
  }
  const [dir, tarball] = args;
  if (present(dir)) return 0;
  let data;
  const url = tarballUrl();
  try {
    if (tarball) data = fs.readFileSync(tarball);
    else {
      console.error(`  fetching npm ${VERSION} from ${url.host} (this Node.js has no npm)`);
      data = await download(url);
    }
  } catch (error) {
    console.error(`fetch-npm: ${tarball ? `reading ${tarball}` : `downloading npm ${VERSION}`} failed: ${error.message}`);
    return 1;
  }
  try {
    unpack(data, INTEGRITY, dir);
  } catch (error) {
    if (!(error instanceof StepError)) throw error;
    console.error(`fetch-npm: ${error.message}`);
    return 1;
  }
  return 0;
}

if (require.main === module) {
  main(process.argv.slice(2)).then((status) => { process.exitCode = status; });
} else {
  module.exports = { VERSION, INTEGRITY, matches, proxyFor, unpack, main };
}
