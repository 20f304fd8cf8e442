// Starts Debian's Chromium for the browser tests through puppeteer-core:
// headless, with a fresh profile and nothing that reaches beyond this
// machine.  The program is CHROMIUM when set, else "chromium" on the PATH,
// else /usr/bin/chromium.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir || '.', 'chromium');
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch { /* not in this folder */ }
  }
  return '/usr/bin/chromium';
}

const CHROMIUM = findChromium();

// Resolves to the browser; its close() also removes the profile.  Options
// go to puppeteer's launch (for instance defaultViewport).
async function launch(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromium-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ ...options, executablePath: CHROMIUM, headless: true, args });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

module.exports = { launch, CHROMIUM };
