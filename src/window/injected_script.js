// Run at document start in the main frame of every page of the main window. It publishes the web
// app's address, and sends links and pop-ups that leave the current site to the default browser
// through open_url. Its helpers stay private to the closure. The program puts the app's address,
// as a JSON string literal, in place of the one placeholder below.
(function () {
  window.__VOOMI_URL__ = __APP_URL__;

  var invoke = window.__voomiInvoke;

  function leavesSite(href) {
    var url;
    try {
      url = new URL(href, location.href);
    } catch (_) {
      return false;
    }
    if (url.host === location.host && (url.protocol === "http:" || url.protocol === "https:")) {
      return false;
    }
    try {
      invoke("open_url", { url: url.href }).catch(function () {});
    } catch (_) {}
    return true;
  }

  var pageOpen = window.open;
  window.open = function (address, target, features) {
    if (address && leavesSite(String(address))) return null;
    return pageOpen.call(window, address, target, features);
  };

  document.addEventListener("click", function (event) {
    var origin = event.target;
    if (!origin || typeof origin.closest !== "function") return;
    var link = origin.closest("a[href]");
    if (!link) return;
    if (link.target !== "_blank" && link.protocol !== "mailto:") return;
    if (leavesSite(link.href)) event.preventDefault();
  }, true);
})();
