#!/usr/bin/env python3
"""A loopback HTTP server for the radio tests.

Serves the files of the folder given as its argument and prints its port on
the first line of its output. The first path component may pick a behaviour (query strings are ignored):
  /<path>           the file at that path in the folder, whole
  /stall/<file>     half of the file, then nothing until the client gives up
  /drop/<file>      half of the file, then the connection closes (the length
                    announced is the whole file's)
  /redirect/<file>  a redirect to /<file>
  /icy/<file>       the file as a station: with "Icy-MetaData: 1" asked for,
                    a metadata block with StreamTitle='<file> title' every
                    ICY_INTERVAL bytes
It ends by itself after LIFETIME seconds.
"""
import http.server
import os
import sys
import threading
import time

ICY_INTERVAL = 4096
LIFETIME = 600


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        name = self.path.split("?", 1)[0].lstrip("/")
        mode, _, rest = name.partition("/")
        if mode in ("stall", "drop", "redirect", "icy"):
            name = rest
        path = os.path.normpath(os.path.join(self.server.folder, name))
        if not path.startswith(self.server.folder + os.sep):
            self.send_error(403)
            return
        if mode == "redirect":
            self.send_response(302)
            self.send_header("Location", "/" + name)
            self.end_headers()
            return
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        if mode == "icy":
            return self.send_station(name, body)
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if mode in ("stall", "drop"):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            if mode == "stall":
                time.sleep(60)
            return
        self.wfile.write(body)

    def send_station(self, name, body):
        with_metadata = self.headers.get("Icy-MetaData") == "1"
        self.send_response(200)
        self.send_header("Content-Type", "audio/mpeg")
        self.send_header("icy-name", "Loopback Radio")
        if with_metadata:
            self.send_header("icy-metaint", str(ICY_INTERVAL))
        self.end_headers()
        if not with_metadata:
            self.wfile.write(body)
            return
        text = ("StreamTitle='%s title';" % name).encode()
        text += b"\0" * (-len(text) % 16)
        block = bytes([len(text) // 16]) + text
        for start in range(0, len(body), ICY_INTERVAL):
            chunk = body[start : start + ICY_INTERVAL]
            self.wfile.write(chunk)
            if len(chunk) == ICY_INTERVAL:
                self.wfile.write(block)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.folder = os.path.realpath(sys.argv[1])
    print(server.server_address[1], flush=True)
    threading.Timer(LIFETIME, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
