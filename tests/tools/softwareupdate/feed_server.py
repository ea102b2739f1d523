#!/usr/bin/env python3
"""A local HTTPS server for the update tests: serves FOLDER with CERT/KEY on 127.0.0.1, prints its
port on the first line. Every request's path and Accept-Language go, a line each, tab-separated,
into requests.log beside FOLDER. /cut/NAME announces NAME's full length and breaks off half way; /slow/NAME
sends NAME in twenty pieces over about three seconds."""
import functools
import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(os.path.dirname(os.path.abspath(self.directory)), "requests.log"), "a", encoding="utf-8") as log:
            log.write("%s\t%s\n" % (self.path, self.headers.get("Accept-Language", "")))
        if self.path.startswith("/cut/"):
            path = os.path.join(self.directory, self.path[5:])
            with open(path, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if self.path.startswith("/slow/"):
            path = os.path.join(self.directory, self.path[6:])
            with open(path, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            step = max(1, len(data) // 20)
            for at in range(0, len(data), step):
                self.wfile.write(data[at:at + step])
                self.wfile.flush()
                time.sleep(0.15)
            return
        super().do_GET()


def main():
    folder, cert, key = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    # A test that crashes leaves no one to end the server: it ends once its parent is gone, so that
    # it holds no test runner's output open.
    parent = os.getppid()

    def watch_parent():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
