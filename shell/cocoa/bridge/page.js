// The command bridge's page side, in every frame, in the page's own world:
// window.__voomiInvoke(name, args) returns a promise that settles once with the program's reply.
// The call travels as a DOM event to the bridge's own content world (world.js), where the page
// cannot reach the message handler; the program judges it by the calling frame as WebKit reports
// it, never by what the page says. Calls travel through the document that defined the function,
// not through the window (which follows its frame to the next document): a function kept after its
// document has gone reaches no handler and is never answered, so it cannot speak with another
// document's rights.
(function () {
  "use strict";
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var PromiseType = Promise;
  var CustomEventType = CustomEvent;
  var ArrayBufferType = ArrayBuffer;
  var isView = ArrayBuffer.isView;
  var Uint8ArrayType = Uint8Array;
  var arrayFrom = Array.from;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var listen = EventTarget.prototype.addEventListener;
  var apply = Reflect.apply;
  var home = document;
  var pending = Object.create(null);
  var next = 0;

  apply(listen, home, ["voomi-bridge-reply", function (event) {
    var reply;
    try {
      reply = parse(event.detail);
    } catch (error) {
      return;
    }
    var call = pending[reply.id];
    if (!call) return;
    delete pending[reply.id];
    if (reply.ok) {
      try {
        call.resolve(parse(reply.text));
      } catch (error) {
        call.reject(String(error));
      }
    } else {
      call.reject(String(reply.text));
    }
  }]);

  function invoke(name, args) {
    return new PromiseType(function (resolve, reject) {
      var call = { id: ++next, name: String(name) };
      try {
        if (args instanceof ArrayBufferType) call.bytes = arrayFrom(new Uint8ArrayType(args));
        else if (isView(args)) call.bytes = arrayFrom(new Uint8ArrayType(args.buffer, args.byteOffset, args.byteLength));
        else {
          call.json = stringify(args === undefined ? {} : args);
          if (call.json === undefined) call.json = "null";
        }
      } catch (error) {
        reject(String(error));
        return;
      }
      pending[call.id] = { resolve: resolve, reject: reject };
      apply(dispatch, home, [new CustomEventType("voomi-bridge-call", { detail: stringify(call) })]);
    });
  }

  Object.defineProperty(window, "__voomiInvoke", { value: invoke, writable: false, configurable: false });
})();
