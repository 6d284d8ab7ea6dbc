'use strict';
// What the Node tests share: a runner of named cases that prints one line
// per case and sets the exit code, and helpers for the Wine side.
const fs = require('fs');

async function runCases(cases) {
  let failed = 0;
  for (const [name, body] of cases) {
    try {
      await body();
      console.log(`ok ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}: ${error.stack}`);
    }
  }
  console.log(`${cases.length - failed} of ${cases.length} cases passed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

// A Unix path from the test's command line as Windows Node sees it.
function windowsPath(file) {
  return file.startsWith('/') ? `Z:${file.replace(/\//g, '\\')}` : file;
}

// Resolves once `test()` holds, polled every few ms; rejects after `limit` ms.
function until(what, test, limit = 10000) {
  const start = Date.now();
  return new Promise((resolve, reject) => {
    const poll = () => {
      const value = test();
      if (value) {
        resolve(value);
      } else if (Date.now() - start > limit) {
        reject(new Error(`${what} did not happen within ${limit} ms`));
      } else {
        setTimeout(poll, 5);
      }
    };
    poll();
  });
}

function readLines(file) {
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').replace(/\r/g, '').split('\n').filter(Boolean) : [];
}

module.exports = { runCases, windowsPath, until, readLines };
