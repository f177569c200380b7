// Text from a disk (names, labels, serials, paths) must only ever reach the page as text.
// This check fails the build when the page's source could inject markup.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const banned = [
  [/dangerouslySetInnerHTML/, "dangerouslySetInnerHTML"],
  [/\.(inner|outer)HTML\s*=/, "assignment to innerHTML/outerHTML"],
  [/insertAdjacentHTML\s*\(/, "insertAdjacentHTML"],
  [/document\.write(ln)?\s*\(/, "document.write"],
  [/createContextualFragment\s*\(/, "createContextualFragment"],
  [/\beval\s*\(/, "eval"],
  [/new\s+Function\s*\(/, "new Function"],
];

function* sources(dir) {
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) yield* sources(p);
    else if (/\.(ts|tsx|js|jsx|mjs)$/.test(name)) yield p;
  }
}

// Images come only from the page's own files (the logo) or from a checked preview.
const imgAllowed = new Set(["src/chrome/PreviewImage.tsx", "src/frame/TitleBar.tsx"]);

let failures = 0;
for (const file of sources(join(root, "src"))) {
  const lines = readFileSync(file, "utf8").split("\n");
  lines.forEach((line, i) => {
    if (/<img\b/.test(line) && !imgAllowed.has(relative(root, file))) {
      console.error(`${relative(root, file)}:${i + 1}: show previews through PreviewImage, which takes only data:image/ URLs`);
      failures++;
    }
    for (const [re, what] of banned) {
      if (re.test(line)) {
        console.error(`${relative(root, file)}:${i + 1}: ${what} is not allowed: render text, not markup`);
        failures++;
      }
    }
  });
}
if (failures > 0) process.exit(1);
console.log("safety check: no markup injection in src/");
