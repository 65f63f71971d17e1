// The command bridge's other half, in a content world of its own in every frame: it hands the
// page's calls to the program's message handler, which only this world can see, and the reply back.
(function () {
  "use strict";
  var handler = window.webkit.messageHandlers.voomi;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var home = document;

  function answer(id, ok, text) {
    home.dispatchEvent(new CustomEvent("voomi-bridge-reply", { detail: stringify({ id: id, ok: ok, text: text }) }));
  }

  home.addEventListener("voomi-bridge-call", function (event) {
    var call;
    try {
      call = parse(event.detail);
    } catch (error) {
      return;
    }
    if (typeof call !== "object" || call === null) return;
    // A function kept after its document was replaced in its frame still reaches this document's
    // listener; such a document has no window any more, and its calls are not sent: nobody is
    // left to hear their answer, and the frame's new document must not answer for them.
    if (home.defaultView === null) return;
    var message = { name: String(call.name) };
    if (Array.isArray(call.bytes)) message.bytes = call.bytes;
    else message.json = String(call.json);
    handler.postMessage(message).then(
      function (reply) { answer(call.id, reply.ok === true, String(reply.text)); },
      function (error) { answer(call.id, false, String(error && error.message !== undefined ? error.message : error)); });
  });
})();
