"""WebKit's remote inspector, as the tests' way to run script in the program's real pages.

A program started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT (WebKit reads it; the program
itself reads no environment variable) serves its inspectable pages over HTTP and the inspector
protocol over a WebSocket. `Inspector(port).page(...)` connects to one page; `evaluate` runs an
expression in its main frame, the way a page script of its own would.
"""

from __future__ import annotations

import base64
import html
import json
import os
import re
import socket
import struct
import time
import urllib.request
from typing import Callable

ENV = "WEBKIT_INSPECTOR_HTTP_SERVER"


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class InspectorError(RuntimeError):
    pass


class _WebSocket:
    """Just enough of RFC 6455 for the inspector: text frames, masked from the client."""

    def __init__(self, host: str, port: int, path: str, timeout: float = 10) -> None:
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((
            "GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, host, port, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise InspectorError("the inspector closed the connection")
            head += chunk
        status, _, rest = head.partition(b"\r\n\r\n")
        if b" 101 " not in status.split(b"\r\n")[0]:
            raise InspectorError("no WebSocket at %s: %r" % (path, status[:80]))
        self.buffer = rest

    def _read(self, n: int) -> bytes:
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise InspectorError("the inspector closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def send(self, text: str) -> None:
        payload = text.encode()
        header = bytearray([0x81])
        n = len(payload)
        if n < 126:
            header.append(0x80 | n)
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(bytes(header) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def receive(self, timeout: float) -> str:
        self.sock.settimeout(timeout)
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            data = self._read(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise InspectorError("the inspector closed the connection")
            if opcode in (0, 1, 2):
                message += data
                if b0 & 0x80:
                    return message.decode()
            # ping/pong and others are ignored

    def close(self) -> None:
        try:
            self.sock.close()
        except OSError:
            pass


class Page:
    """One inspected page (the main window's web view)."""

    def __init__(self, ws: _WebSocket) -> None:
        self.ws = ws
        self._next = 1
        self.target: str | None = None

    def _wait(self, match: Callable[[dict], bool], timeout: float) -> dict:
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer from the inspector")
            message = json.loads(self.ws.receive(left))
            if message.get("method") == "Target.targetCreated":
                info = message["params"]["targetInfo"]
                if info.get("type") == "page":
                    self.target = info["targetId"]
            if message.get("method") == "Target.dispatchMessageFromTarget":
                inner = json.loads(message["params"]["message"])
                if match(inner):
                    return inner
            elif match(message):
                return message

    def _call(self, method: str, params: dict, timeout: float) -> dict:
        if self.target is None:
            self._wait(lambda m: False if self.target is None else True, timeout)
        ident = self._next
        self._next += 1
        inner = json.dumps({"id": ident, "method": method, "params": params})
        self.ws.send(json.dumps({"id": ident, "method": "Target.sendMessageToTarget",
                                 "params": {"targetId": self.target, "message": inner}}))
        answer = self._wait(lambda m: m.get("id") == ident and "method" not in m and
                            ("result" in m or "error" in m) and m is not None and self._is_inner(m), timeout)
        if "error" in answer:
            raise InspectorError(answer["error"].get("message", str(answer["error"])))
        return answer["result"]

    @staticmethod
    def _is_inner(message: dict) -> bool:
        # The outer Target.sendMessageToTarget answer carries an empty result.
        return message.get("result") != {}

    def evaluate(self, expression: str, timeout: float = 20, user_gesture: bool = False):
        """Runs `expression` in the page's main frame; a promise is awaited. Returns its value
        (JSON-able); a thrown error raises InspectorError."""
        result = self._call("Runtime.evaluate", {
            "expression": expression, "returnByValue": False, "emulateUserGesture": user_gesture,
            "objectGroup": "tests"}, timeout)
        value = result.get("result", {})
        if not result.get("wasThrown") and value.get("className") == "Promise":
            result = self._call("Runtime.awaitPromise", {
                "promiseObjectId": value["objectId"], "returnByValue": True}, timeout)
        elif not result.get("wasThrown") and "objectId" in value:
            result = self._call("Runtime.callFunctionOn", {
                "objectId": value["objectId"], "functionDeclaration": "function () { return this; }",
                "returnByValue": True}, timeout)
        if result.get("wasThrown"):
            raise InspectorError("the page threw: %s" % result["result"].get("description"))
        return result["result"].get("value")

    def wait_until(self, expression: str, timeout: float = 30) -> object:
        """Evaluates `expression` until it gives a true value (the page may still be loading or
        moving on: such attempts are repeated)."""
        deadline = time.monotonic() + timeout
        last: Exception | None = None
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression, timeout=max(1.0, deadline - time.monotonic()))
                if value:
                    return value
            except (InspectorError, TimeoutError) as e:
                last = e
            time.sleep(0.2)
        raise TimeoutError("%s stayed false%s" % (expression, " (%s)" % last if last else ""))

    def close(self) -> None:
        self.ws.close()

    def __enter__(self) -> "Page":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()


class Inspector:
    def __init__(self, port: int) -> None:
        self.port = port

    @property
    def env(self) -> dict[str, str]:
        return {ENV: "127.0.0.1:%d" % self.port}

    def targets(self) -> list[tuple[str, str]]:
        """(page address, socket path) of each inspectable page."""
        with urllib.request.urlopen("http://127.0.0.1:%d/" % self.port, timeout=5) as response:
            text = response.read().decode()
        urls = [html.unescape(u) for u in re.findall(r'class="targeturl">([^<]*)<', text)]
        paths = re.findall(r"'(/socket/\d+/\d+/\w+)'", text)
        return list(zip(urls, paths))

    def page(self, address: Callable[[str], bool] = lambda url: True, timeout: float = 30) -> Page:
        """Connects to the first page whose address satisfies `address`."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                for url, path in self.targets():
                    if address(url):
                        return Page(_WebSocket("127.0.0.1", self.port, path))
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise TimeoutError("no inspectable page matched")
            time.sleep(0.3)

    def loaded_page(self, prefix: str, timeout: float = 30) -> Page:
        """Connects to the page once it shows an address starting with `prefix` and has loaded.
        The inspector serves one connection per page: close the last one first. Just after a page
        moved on, or after a connection closed, it may turn a connection away; a new one a moment
        later is taken."""
        loaded = "document.readyState === 'complete' && location.href.startsWith(%s)" % json.dumps(prefix)
        deadline = time.monotonic() + timeout
        while True:
            page = None
            try:
                page = self.page(lambda url: url.startswith(prefix), timeout=max(1.0, deadline - time.monotonic()))
                if page.evaluate(loaded, timeout=5):
                    return page
                problem = "it has not loaded"
            except (InspectorError, TimeoutError, OSError) as e:
                problem = str(e)
            if page is not None:
                page.close()
            if time.monotonic() > deadline:
                raise TimeoutError("no connection to the page at %s: %s" % (prefix, problem))
            time.sleep(0.3)
