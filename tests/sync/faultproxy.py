#!/usr/bin/python3
"""A reverse proxy in front of a CalDAV server that can answer wrongly on
purpose, for the sync tests.

    faultproxy.py UPSTREAM_PORT PORT_FILE

Listens on 127.0.0.1 on a free port (written to PORT_FILE once it listens)
and forwards every request to 127.0.0.1:UPSTREAM_PORT. Requests to
/__proxy__/ steer it:

    POST /__proxy__/fault   JSON {"method": "PUT", "path": "", "mode": ...,
                                  "count": 1, "skip": 0, ...}
    POST /__proxy__/clear   drops every fault
    GET  /__proxy__/stats   JSON {"PUT": 3, ...}: requests forwarded or faulted
    POST /__proxy__/reset   sets the counts to 0

A fault applies to requests whose method matches (empty: any) and whose
path contains "path", after "skip" matching requests, "count" times (-1:
for good). Modes:

    status     answer "status" (with "body") without forwarding
    slow       wait "seconds", then forward
    hang       forward nothing and hold the connection for "seconds"
    cut        forward, then send the headers and half the body and close
    truncate   the same without a length: the close looks like the end
    malformed  forward, then replace the body with broken XML
    huge       answer 207 with a body of "bytes" bytes
    redirect   answer "status" (default 307) with Location "location"
    after      forward, then answer "status" instead (the change is made)
    race       first PUT "body" to the same path (another client's edit),
               then forward

Requests that carried an Authorization header are counted under "auth".
With a third argument CERT and a fourth KEY it speaks HTTPS.
"""
import http.client
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

UPSTREAM = ("127.0.0.1", int(sys.argv[1]))
LOCK = threading.Lock()
FAULTS = []
STATS = {}
HOP = {"connection", "keep-alive", "transfer-encoding", "te", "trailer", "upgrade",
       "proxy-authorization", "proxy-authenticate", "content-length"}


def take_fault(method, path, authorized):
    with LOCK:
        STATS[method] = STATS.get(method, 0) + 1
        if authorized:
            STATS["auth"] = STATS.get("auth", 0) + 1
        for fault in FAULTS:
            if fault.get("method") and fault["method"] != method:
                continue
            if fault.get("path", "") not in path:
                continue
            if fault.get("skip", 0) > 0:
                fault["skip"] -= 1
                continue
            if fault.get("count", 1) == 0:
                continue
            if fault.get("count", 1) > 0:
                fault["count"] = fault.get("count", 1) - 1
            return dict(fault)
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def control(self, body):
        command = self.path[len("/__proxy__/"):]
        with LOCK:
            if command == "fault":
                FAULTS.append(json.loads(body or b"{}"))
            elif command == "clear":
                FAULTS.clear()
            elif command == "reset":
                STATS.clear()
            elif command != "stats":
                return self.answer(404)
            stats = json.dumps(STATS).encode()
        self.answer(200, stats, [("Content-Type", "application/json")])

    def forward(self, body):
        upstream = http.client.HTTPConnection(*UPSTREAM, timeout=60)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP}
        headers["Host"] = "%s:%d" % UPSTREAM
        upstream.request(self.command, self.path, body=body, headers=headers)
        response = upstream.getresponse()
        data = response.read()
        out = [(k, v) for k, v in response.getheaders() if k.lower() not in HOP]
        upstream.close()
        return response.status, out, data

    def handle_any(self):
        body = self.body()
        if self.path.startswith("/__proxy__/"):
            return self.control(body)
        fault = take_fault(self.command, self.path, "Authorization" in self.headers)
        mode = fault.get("mode") if fault else None
        if mode == "status":
            return self.answer(fault.get("status", 500), fault.get("body", "").encode(),
                               [("Content-Type", fault.get("type", "text/plain"))])
        if mode == "redirect":
            return self.answer(fault.get("status", 307), b"", [("Location", fault["location"])])
        if mode == "huge":
            size = int(fault.get("bytes", 70 * 1024 * 1024))
            self.send_response(207)
            self.send_header("Content-Type", "application/xml")
            self.send_header("Content-Length", str(size) if fault.get("length", True) else "")
            if not fault.get("length", True):
                self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"<!-- " + b"x" * 65526 + b" -->"
            sent = 0
            try:
                while sent < size:
                    piece = chunk[: min(len(chunk), size - sent)]
                    self.wfile.write(piece)
                    sent += len(piece)
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
            return
        if mode == "hang":
            time.sleep(float(fault.get("seconds", 30)))
            self.close_connection = True
            return
        if mode == "slow":
            time.sleep(float(fault.get("seconds", 1)))
        if mode == "race":
            other = http.client.HTTPConnection(*UPSTREAM, timeout=60)
            headers = {"Content-Type": "text/calendar; charset=utf-8"}
            if "Authorization" in self.headers:
                headers["Authorization"] = self.headers["Authorization"]
            other.request("PUT", self.path, body=fault["body"].encode(), headers=headers)
            other.getresponse().read()
            other.close()
        status, headers, data = self.forward(body)
        if mode == "after":
            return self.answer(fault.get("status", 500), b"")
        if mode == "malformed":
            data = b"<?xml version='1.0'?><multistatus xmlns=\"DAV:\"><response><href>/x</href><propst"
        if mode == "truncate":
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "cut":
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(max(len(data), 2)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.answer(status, data, headers)

    do_GET = do_PUT = do_DELETE = do_POST = do_PROPFIND = do_REPORT = handle_any
    do_MKCALENDAR = do_MKCOL = do_OPTIONS = do_HEAD = do_PROPPATCH = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(sys.argv[2], "w") as port_file:
        port_file.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
