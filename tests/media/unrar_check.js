// Extracts every entry of a RAR archive with node-unrar-js (an independent
// decoder) and prints one JSON line per entry: name, directory flag, size and
// SHA-256 of the bytes. Exit 77 when node-unrar-js is not installed.
'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const moduleDir = process.env.VELMORA_NODE_MODULES || path.join(__dirname, '..', '..', 'tools', 'node_modules');
let unrar;
try {
  unrar = require(path.join(moduleDir, 'node-unrar-js'));
} catch (e) {
  console.log('node-unrar-js not found under ' + moduleDir);
  process.exit(77);
}

(async () => {
  const bytes = fs.readFileSync(process.argv[2]);
  const password = process.argv[3];
  const data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  const extractor = await unrar.createExtractorFromData({ data, password });
  const { files } = extractor.extract();
  for (const f of files) {
    const x = f.extraction;
    console.log(JSON.stringify({
      name: f.fileHeader.name.replace(/\//g, '\\'),
      directory: f.fileHeader.flags.directory,
      size: x ? x.length : 0,
      sha256: crypto.createHash('sha256').update(x || new Uint8Array(0)).digest('hex'),
    }));
  }
})().catch((e) => {
  console.log('ERROR ' + (e && (e.reason || e.message) || e));
  process.exit(1);
});
