// Writes the page's Content-Security-Policy into the built page, in place of
// its placeholder: the page's one script and one style by their SHA-256
// hashes, WebAssembly compiled from its bytes, fetching from its own server
// alone (an issue by address), and nothing else.
//   node csp.mjs index.html
import crypto from 'node:crypto';
import fs from 'node:fs';

const file = process.argv[2];
const page = fs.readFileSync(file, 'utf8');
const body = (tag) => {
  const open = `<${tag}>`, start = page.indexOf(open), end = page.indexOf(`</${tag}>`, start);
  if (start < 0 || end < 0 || page.indexOf(open, end) >= 0) throw new Error(`${file}: not one <${tag}> element`);
  return page.slice(start + open.length, end);
};
const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(body('script'))} 'wasm-unsafe-eval'`,
  `style-src ${hash(body('style'))}`,
  "connect-src 'self'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');
const placeholder = 'CONTENT-SECURITY-POLICY';
if (page.split(placeholder).length !== 2) throw new Error(`${file}: no one ${placeholder} placeholder`);
fs.writeFileSync(file, page.replace(placeholder, policy));
