// Validates glTF files with the Khronos glTF validator (the npm package
// gltf-validator, which scripts/install-deps puts in its cache; NODE_PATH or
// NIGHTJAR_NPM_CACHE says where). Prints each file's counts and every
// message of an error's severity; exits 1 when a file has an error or none
// was given.
//
//     node tests/models/validate.mjs content/models/*.glb
import { createRequire } from "node:module";
import { readFile } from "node:fs/promises";
import path from "node:path";

const cache = process.env.NIGHTJAR_NPM_CACHE || "/var/cache/nightjar-npm";
const require = createRequire(path.join(cache, "node_modules", "index.js"));
let validator;
try {
  validator = require("gltf-validator");
} catch (e) {
  console.error(`validate.mjs: gltf-validator is not installed in ${cache} (scripts/install-deps installs it): ${e.message}`);
  process.exit(1);
}

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error("usage: node validate.mjs FILE.glb|FILE.gltf...");
  process.exit(1);
}
let failed = 0;
for (const file of files) {
  const bytes = new Uint8Array(await readFile(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 0,
    // Buffers beside a .gltf, read from its own folder only.
    externalResourceFunction: (uri) =>
      readFile(path.join(path.dirname(file), decodeURIComponent(uri))).then((b) => new Uint8Array(b)),
  });
  const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
  console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ${numHints} hints`);
  for (const m of messages) if (m.severity === 0) console.log(`  ${m.code} at ${m.pointer}: ${m.message}`);
  if (numErrors > 0) failed++;
}
console.log(`${files.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
