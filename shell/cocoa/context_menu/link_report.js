// The link under the pointer as the page's context menu is asked for, in every frame, in the
// program's content world (the command bridge's, world.js), which the page's scripts cannot reach:
// WebKit tells the program nothing of what its menu is over, and the program's Open Link needs the
// address. Reported at once, as the event is dispatched, before the
// engine builds its menu; an empty string when there is no link. Only the user's own clicks
// count: a page's made-up event reports nothing.
(function () {
  "use strict";
  var handler = window.webkit.messageHandlers.voomiContextMenu;
  var XLINK = "http://www.w3.org/1999/xlink";

  // An element's link as WebKit resolves it: an HTML link's `href` property, an SVG link's
  // attribute against the document's base address.
  function address(element) {
    if (typeof element.href === "string") return element.href;
    var value = element.getAttribute("href");
    if (value === null) value = element.getAttributeNS(XLINK, "href");
    if (value === null) return "";
    try {
      return new URL(value, element.ownerDocument.baseURI).href;
    } catch (error) {
      return "";
    }
  }

  function isLink(node) {
    if (node.nodeType !== 1) return false;
    var name = node.localName;
    if (name !== "a" && name !== "area") return false;
    return node.hasAttribute("href") || (name === "a" && node.hasAttributeNS(XLINK, "href"));
  }

  window.addEventListener("contextmenu", function (event) {
    if (!event.isTrusted) return;
    var link = "";
    // The element under the pointer first, then its ancestors, through open shadow roots.
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      if (isLink(path[i])) {
        link = address(path[i]);
        break;
      }
    }
    handler.postMessage(String(link));
  }, true);
})();
