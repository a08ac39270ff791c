// Lists and extracts RAR archives with an independent decoder (node-unrar-js)
// and prints one line per archive: entries, extracted files, bytes, solid flag.
const fs = require('fs');
const unrar = require(process.argv[2]);
(async () => {
  for (const file of process.argv.slice(3)) {
    const data = Uint8Array.from(fs.readFileSync(file)).buffer;
    const extractor = await unrar.createExtractorFromData({ data });
    const list = extractor.getFileList();
    const headers = [...list.fileHeaders].length;
    let files = 0, bytes = 0;
    for (const f of extractor.extract({}).files) {
      files++;
      bytes += f.extraction ? f.extraction.length : 0;
    }
    console.log(`${file} ${headers} ${files} ${bytes} ${list.arcHeader.flags.solid ? 1 : 0}`);
  }
})().catch((e) => {
  console.error(String(e));
  process.exit(1);
});
