// The macOS layer's context-menu link report (shell/cocoa/context_menu/link_report.js), run in
// Node against stand-ins for a frame's window, its elements and WebKit's message handler: what the
// script reports for the user's right click over a link, an area, an SVG link, a link in a shadow
// root, no link, and a page's made-up event. It says nothing about WebKit.
"use strict";
const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

const source = fs.readFileSync(process.argv[2], "utf8");
const XLINK = "http://www.w3.org/1999/xlink";

// One frame with the script in it: its window's context-menu listener and what reached the handler.
function frame() {
  const listeners = [];
  const received = [];
  const window = {
    addEventListener(type, listener, capture) {
      listeners.push({ type, listener, capture });
    },
    webkit: { messageHandlers: { voomiContextMenu: { postMessage: (message) => received.push(message) } } },
  };
  vm.runInContext(source, vm.createContext({ window, URL }));
  assert.strictEqual(listeners.length, 1);
  assert.deepStrictEqual([listeners[0].type, listeners[0].capture], ["contextmenu", true]);
  // A right click whose event passes through `path` (the element under the pointer first).
  const click = (path, trusted = true) => listeners[0].listener({ isTrusted: trusted, composedPath: () => path });
  return { click, received };
}

const document = { baseURI: "https://voomi.app/app/week", nodeType: 9 };
function element(localName, attributes = {}, href = undefined) {
  return {
    nodeType: 1,
    localName,
    ownerDocument: document,
    href,
    hasAttribute: (name) => name in attributes,
    hasAttributeNS: (ns, name) => `${ns} ${name}` in attributes,
    getAttribute: (name) => (name in attributes ? attributes[name] : null),
    getAttributeNS: (ns, name) => (`${ns} ${name}` in attributes ? attributes[`${ns} ${name}`] : null),
  };
}
const text = { nodeType: 3 };
const body = element("body");
const windowNode = {};  // the path ends with the document and the window

const cases = {
  "a link's resolved address, from the element under the pointer up"() {
    const f = frame();
    const link = element("a", { href: "/app/month" }, "https://voomi.app/app/month");
    f.click([text, element("span"), link, body, document, windowNode]);
    assert.deepStrictEqual(f.received, ["https://voomi.app/app/month"]);
  },
  "the innermost link wins, and an image map's area is a link"() {
    const f = frame();
    const outer = element("a", { href: "https://example.com/" }, "https://example.com/");
    const inner = element("area", { href: "mailto:a@example.com" }, "mailto:a@example.com");
    f.click([inner, outer, body, document, windowNode]);
    assert.deepStrictEqual(f.received, ["mailto:a@example.com"]);
  },
  "an anchor without an address is not a link, and nothing under the pointer reports empty"() {
    const f = frame();
    f.click([text, element("a", { name: "top" }, ""), body, document, windowNode]);
    f.click([body, document, windowNode]);
    assert.deepStrictEqual(f.received, ["", ""]);
  },
  "an SVG link's attribute, xlink's too, against the document's address"() {
    const f = frame();
    f.click([element("a", { href: "../help" }, { baseVal: "../help", animVal: "../help" }), document, windowNode]);
    f.click([element("a", { [`${XLINK} href`]: "https://example.com/x" }, { baseVal: "" }), document, windowNode]);
    assert.deepStrictEqual(f.received, ["https://voomi.app/help", "https://example.com/x"]);
  },
  "a link inside a shadow root counts (the path goes through it)"() {
    const f = frame();
    const link = element("a", { href: "https://voomi.app/app/today" }, "https://voomi.app/app/today");
    const shadowRoot = { nodeType: 11 };
    f.click([text, link, shadowRoot, element("voomi-card"), body, document, windowNode]);
    assert.deepStrictEqual(f.received, ["https://voomi.app/app/today"]);
  },
  "an SVG link whose address cannot be resolved reports no link"() {
    const f = frame();
    f.click([element("a", { href: "https://[broken" }, { baseVal: "https://[broken" }), document, windowNode]);
    assert.deepStrictEqual(f.received, [""]);
  },
  "a page's made-up event reports nothing"() {
    const f = frame();
    f.click([element("a", { href: "https://example.com/" }, "https://example.com/"), document, windowNode], false);
    assert.deepStrictEqual(f.received, []);
  },
};

let failed = 0;
for (const [name, run] of Object.entries(cases)) {
  try {
    run();
    console.log(`ok   ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`FAIL ${name}\n${error.stack || error}`);
  }
}
process.exit(failed ? 1 : 0);
