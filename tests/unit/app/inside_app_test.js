// The startup page's own test of an address against the app's, run on the table that the window's
// rule is tested on too, so that the page and the program never disagree about an address.
"use strict";
const fs = require("fs");
const path = require("path");

const [page, table] = process.argv.slice(2);
const html = fs.readFileSync(page, "utf8");
const found = html.match(/function insideApp\(address\) \{[\s\S]*?\n  \}\n/);
if (!found) {
  console.error("the startup page has no insideApp function");
  process.exit(1);
}
const data = JSON.parse(fs.readFileSync(table, "utf8"));
const insideApp = new Function("app", found[0] + "return insideApp;")(data.app);

let failures = 0;
for (const c of data.cases) {
  const inside = insideApp(c.address) !== null;
  if (inside !== c.inside) {
    console.error(`${JSON.stringify(c.address)}: the startup page says ${inside}, the table ${c.inside}`);
    ++failures;
  }
}
console.log(`${data.cases.length - failures} of ${data.cases.length} addresses as the table says (${path.basename(table)})`);
process.exit(failures ? 1 : 0);
