// Decode throughput of node-unrar-js on one archive: every entry extracted,
// again and again for about a second after one warm-up pass. Prints
// {"bytes": unpacked bytes per pass, "seconds": per pass}.
'use strict';
const fs = require('fs');
const path = require('path');

const moduleDir = process.env.VELMORA_NODE_MODULES || path.join(__dirname, '..', '..', 'tools', 'node_modules');
let unrar;
try {
  unrar = require(path.join(moduleDir, 'node-unrar-js'));
} catch (e) {
  console.log(JSON.stringify({ error: 'node-unrar-js not found' }));
  process.exit(77);
}

(async () => {
  const bytes = fs.readFileSync(process.argv[2]);
  const password = process.argv[3] || undefined;
  const data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  const pass = async () => {
    const extractor = await unrar.createExtractorFromData({ data, password });
    let total = 0;
    for (const f of extractor.extract().files) total += f.extraction ? f.extraction.length : 0;
    return total;
  };
  const total = await pass();
  let passes = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0;
  while (elapsed < 1.0 || passes < 3) {
    await pass();
    passes++;
    elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  }
  console.log(JSON.stringify({ bytes: total, seconds: elapsed / passes }));
})().catch((e) => {
  console.log(JSON.stringify({ error: String(e && (e.reason || e.message) || e) }));
  process.exit(1);
});
