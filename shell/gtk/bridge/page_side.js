// The page side of the command bridge, run in every frame before the page's own scripts:
// window.__voomiInvoke(name, args) -> Promise. `post` is the bridge's native function; it stays
// private to this closure. The built-ins used at call time are kept here first, so that a page
// that replaces them later only changes its own calls. So are the engine's own accessors of the
// window's document, its address, its origin and whether it is closed: with them each call reads
// what the engine knows of this document at that moment, whatever the page has since put in the
// place of `document`, `URL` or `origin` (a page may replace `self.origin`, for one). They are
// called without a receiver, so that they answer for the global object of this script, the
// document that defined the function, and never for the window proxy, which follows its frame to
// the next document. A window is closed once its document has left its frame or its frame has
// been removed. The native side sends these facts on only for a call that ran in that document
// while it is still its frame's, and the window is not closed.
(function (post) {
  var stringify = JSON.stringify;
  var PromiseType = Promise;
  var StringType = String;
  var BufferType = ArrayBuffer;
  var Bytes = Uint8Array;
  var isView = ArrayBuffer.isView;
  var apply = Reflect.apply;
  var isWellFormed = String.prototype.isWellFormed;
  var toWellFormed = String.prototype.toWellFormed;
  var describe = Object.getOwnPropertyDescriptor;
  var documentOf = describe(window, "document").get;
  var addressOf = describe(Document.prototype, "URL").get;
  var originOf = describe(window, "origin").get;
  var isClosed = describe(window, "closed").get;
  var none = [];

  // post returns the call's promise, which the program's reply settles.
  function invoke(name, args) {
    var text, payload;
    try {
      text = StringType(name);
      if (args instanceof BufferType) {
        payload = new Bytes(args);
      } else if (isView(args)) {
        payload = new Bytes(args.buffer, args.byteOffset, args.byteLength);
      } else {
        payload = stringify(args === undefined ? {} : args);
        if (payload === undefined) payload = "null";
      }
    } catch (error) {
      return new PromiseType(function (resolve, reject) { reject(StringType(error)); });
    }
    // A name with a lone surrogate cannot travel as text: it goes with replacement characters,
    // marked, and is refused under that form.
    var wellFormed = apply(isWellFormed, text, none);
    // The payload is raw bytes exactly when it is a Uint8Array made here; otherwise JSON text. The
    // security origin is "null" when opaque.
    return post(wellFormed ? text : apply(toWellFormed, text, none), wellFormed, payload,
                apply(originOf, undefined, none), apply(addressOf, apply(documentOf, undefined, none), none),
                apply(isClosed, undefined, none));
  }

  Object.defineProperty(window, "__voomiInvoke", { value: invoke, writable: false, configurable: false });
})
