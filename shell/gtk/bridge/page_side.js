// The page side of the command bridge, run in every frame before the page's own scripts:
// window.__voomiInvoke(name, args) -> Promise. `post` is the bridge's native function; it stays
// private to this closure. The built-ins used at call time are kept here first, so that a page
// that replaces them later only changes its own calls.
(function (post) {
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var PromiseType = Promise;
  var StringType = String;
  var BufferType = ArrayBuffer;
  var Bytes = Uint8Array;
  var isView = ArrayBuffer.isView;
  var apply = Reflect.apply;
  var isWellFormed = String.prototype.isWellFormed;
  var toWellFormed = String.prototype.toWellFormed;

  function invoke(name, args) {
    return new PromiseType(function (resolve, reject) {
      var text, payload;
      var raw = false;
      try {
        text = StringType(name);
        if (args instanceof BufferType) {
          payload = new Bytes(args);
          raw = true;
        } else if (isView(args)) {
          payload = new Bytes(args.buffer, args.byteOffset, args.byteLength);
          raw = true;
        } else {
          payload = stringify(args === undefined ? {} : args);
          if (payload === undefined) payload = "null";
        }
      } catch (error) {
        reject(StringType(error));
        return;
      }
      // A name with a lone surrogate cannot travel as text: it goes with replacement characters,
      // marked, and is refused under that form.
      var wellFormed = apply(isWellFormed, text, []);
      post(wellFormed ? text : apply(toWellFormed, text, []), wellFormed, raw, payload,
           function (json) { resolve(parse(json)); }, reject);
    });
  }

  Object.defineProperty(window, "__voomiInvoke", { value: invoke, writable: false, configurable: false });
})
