// The command bridge's two page-side scripts of the macOS layer (shell/cocoa/bridge/), run in Node:
// page.js in one context and world.js in another, sharing one document's events as the page's
// world and the bridge's content world do, with a recording stand-in for WebKit's message handler.
// This checks the scripts' protocol (what reaches the handler, how replies settle the promises);
// it says nothing about WebKit.
"use strict";
const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

// Node 18 (Debian's) has events but no CustomEvent yet.
const CustomEvent =
    globalThis.CustomEvent ||
    class CustomEvent extends Event {
      constructor(type, init = {}) {
        super(type, init);
        this.detail = init.detail === undefined ? null : init.detail;
      }
    };

const [pageFile, worldFile] = process.argv.slice(2);
const pageSource = fs.readFileSync(pageFile, "utf8");
const worldSource = fs.readFileSync(worldFile, "utf8");

// One frame: a document, its page world with page.js, its bridge world with world.js, whose message
// handler answers with `answer(message)` (a value or a promise).
function frame(answer) {
  const document = new EventTarget();
  document.defaultView = {};  // null once the frame has moved on to another document
  const received = [];
  const handler = {
    postMessage(message) {
      received.push(JSON.parse(JSON.stringify(message)));
      return Promise.resolve().then(() => answer(message));
    },
  };
  const world = (extra) => {
    const context = vm.createContext({ document, EventTarget, CustomEvent, ...extra });
    context.window = vm.runInContext("this", context);
    return context;
  };
  const page = world({});
  const bridge = world({});
  bridge.window.webkit = { messageHandlers: { voomi: handler } };
  vm.runInContext(worldSource, bridge);
  vm.runInContext(pageSource, page);
  return { invoke: page.window.__voomiInvoke, page, bridge, received };
}

const ok = (text) => ({ ok: true, text });
// Values of the page's own realm compare by their JSON form.
const same = (actual, expected) => assert.deepStrictEqual(JSON.parse(JSON.stringify(actual)), expected);
const refused = (text) => ({ ok: false, text });

const cases = {
  async "a call reaches the handler as its name and the arguments' JSON text"() {
    const f = frame(() => ok("null"));
    assert.strictEqual(await f.invoke("open_url", { url: "https://example.com/" }), null);
    assert.deepStrictEqual(f.received, [{ name: "open_url", json: '{"url":"https://example.com/"}' }]);
  },
  async "the result is the program's JSON value"() {
    const f = frame(() => ok('{"a":[1,2]}'));
    same(await f.invoke("x", {}), { a: [1, 2] });
  },
  async "no arguments are an empty object, and the name is sent as text"() {
    const f = frame(() => ok("null"));
    await f.invoke(42);
    assert.deepStrictEqual(f.received, [{ name: "42", json: "{}" }]);
  },
  async "names and arguments keep a NUL and what follows it"() {
    const f = frame(() => ok("null"));
    await f.invoke("open_url\u0000ignored", { url: "a\u0000b" });
    assert.deepStrictEqual(f.received, [{ name: "open_url\u0000ignored", json: '{"url":"a\\u0000b"}' }]);
  },
  async "a refusal rejects with the program's own text"() {
    const f = frame(() => refused("Command nope not allowed by ACL"));
    await assert.rejects(f.invoke("nope", {}), (error) => error === "Command nope not allowed by ACL");
  },
  async "a failing handler rejects with its message as a plain string"() {
    const f = frame(() => Promise.reject(new Error("the handler went away")));
    await assert.rejects(f.invoke("x", {}), (error) => error === "the handler went away");
  },
  async "raw bytes travel as bytes, from a buffer or any view of one"() {
    const f = frame(() => ok("null"));
    await f.invoke("raw", vm.runInContext("new Uint8Array([0, 1, 255]).buffer", f.page));
    await f.invoke("raw", vm.runInContext("new DataView(new Uint8Array([9, 8, 7, 6]).buffer, 1, 2)", f.page));
    assert.deepStrictEqual(f.received, [{ name: "raw", bytes: [0, 1, 255] }, { name: "raw", bytes: [8, 7] }]);
  },
  async "arguments that cannot be written as JSON reject before anything is sent"() {
    const f = frame(() => ok("null"));
    await assert.rejects(f.invoke("x", { big: 1n }), (error) => typeof error === "string" && /BigInt/.test(error));
    assert.deepStrictEqual(f.received, []);
  },
  async "concurrent calls settle with their own replies, each once"() {
    const f = frame((message) => ok(JSON.stringify(message.name)));
    const results = await Promise.all(["a", "b", "c"].map((name) => f.invoke(name, {})));
    assert.deepStrictEqual(results, ["a", "b", "c"]);
  },
  async "a function kept after its document has gone sends nothing"() {
    const f = frame(() => ok("null"));
    f.page.document.defaultView = null;
    let settled = false;
    f.invoke("open_url", { url: "https://example.com/" }).then(() => (settled = true), () => (settled = true));
    await new Promise((resolve) => setTimeout(resolve, 20));
    assert.deepStrictEqual(f.received, []);
    assert.strictEqual(settled, false);
  },
  async "a reply for no pending call changes nothing"() {
    const f = frame(() => ok("1"));
    f.page.document.dispatchEvent(new CustomEvent("voomi-bridge-reply", { detail: '{"id":99,"ok":true,"text":"2"}' }));
    assert.strictEqual(await f.invoke("x", {}), 1);
  },
  async "the page gets the function and nothing else, and cannot replace it"() {
    const f = frame(() => ok("null"));
    const descriptor = Object.getOwnPropertyDescriptor(f.page.window, "__voomiInvoke");
    assert.strictEqual(descriptor.writable, false);
    assert.strictEqual(descriptor.configurable, false);
    const before = new Set(Object.getOwnPropertyNames(vm.runInContext("this", vm.createContext({}))));
    const added = Object.getOwnPropertyNames(f.page.window).filter(
        (name) => !before.has(name) && !["document", "EventTarget", "CustomEvent", "window"].includes(name));
    assert.deepStrictEqual(added, ["__voomiInvoke"]);
    assert.strictEqual(f.page.window.webkit, undefined);
  },
};

(async () => {
  let failed = 0;
  for (const [name, run] of Object.entries(cases)) {
    try {
      await run();
      console.log(`ok   ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}\n${error.stack || error}`);
    }
  }
  process.exit(failed ? 1 : 0);
})();
