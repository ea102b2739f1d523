#!/usr/bin/env python3
"""A stand-in for the online service, for the client's tests.

It answers the five requests with the documented XML replies, checks what the client sends with
independent tools (urllib.parse for the query and the form body, xmllint for the upload document,
hashlib and base64 for the WSSE digest) and writes one JSON line per request to a log.

What it answers is read from a script file (JSON) on every request, so a test changes the
behaviour between requests without restarting it:
  {"account": {"user": "...", "digest": "<40 hex>"},
   "routes": {"/api/...": {"status": 200, "body": "...", "delay_ms": 0, "hang": false,
                           "redirect": "http://..."}}}
A route without "body" gets the server's own reply for that request kind. "hang" accepts the
request and never answers.

With --tls it makes a throw-away CA and a certificate for "localhost" (openssl), signed by it.
It prints "READY <port>" when it listens.
"""
import argparse
import base64
import datetime
import hashlib
import http.server
import json
import os
import re
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

LOG_LOCK = threading.Lock()


def make_certificates(folder, host):
    def run(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ca_key, ca_cert = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_cert,
        "-days", "2", "-subj", "/CN=Plektra test CA")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + host)
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\n" % host)
    run("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
        "-days", "2", "-extfile", ext)
    return cert, key


WSSE = re.compile(r'^UsernameToken Username="((?:[^"\\]|\\.)*)", PasswordDigest="([^"]*)", '
                  r'Created="([^"]*)", Nonce="([^"]*)"$')


def check_wsse(value, account):
    """What the token proves: its fields, whether the digest matches the account, the clock skew."""
    m = WSSE.match(value or "")
    if not m:
        return {"wellFormed": False, "valid": False}
    user = re.sub(r'\\(.)', r'\1', m.group(1))
    digest, created, nonce_b64 = m.group(2), m.group(3), m.group(4)
    nonce = base64.b64decode(nonce_b64).decode("ascii")
    result = {"wellFormed": True, "user": user, "created": created, "nonce": nonce}
    try:
        when = datetime.datetime.strptime(created, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
        result["skewSeconds"] = abs((datetime.datetime.now(datetime.timezone.utc) - when).total_seconds())
    except ValueError:
        result["skewSeconds"] = None
    valid = False
    if account:
        expected = hashlib.sha1((nonce + created + account["digest"]).encode("ascii")).hexdigest()
        result["expectedDigest"] = base64.b64encode(expected.encode("ascii")).decode("ascii")
        valid = user == account["user"] and digest == result["expectedDigest"]
    result["valid"] = valid
    return result


def xmllint_ok(text):
    p = subprocess.run(["xmllint", "--noout", "-"], input=text.encode("utf-8"),
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return p.returncode == 0


def default_reply(path, record, script):
    items = "".join(
        '<Item Type="Effect" ID="%032x" Name="Program %d" Artist="Server"/>' % (i + 1, i + 1) for i in range(3))
    if path.endswith("/search/index.aspx"):
        q = record["query"].get("q", [""])[0]
        return 200, ('<plektra_api version="1.0.0.0"><search status="200" message="OK" query="%s"><results>'
                     '<items>%s</items></results></search></plektra_api>' % (q.replace('"', "&quot;"), items))
    if path.endswith("/search/tophit/index.aspx"):
        return 200, ('<plektra_api version="1.0.0.0"><search status="200"><results><items>%s</items></results>'
                     '</search></plektra_api>' % items)
    if path.endswith("/search/favorite/index.aspx"):
        return 200, '<plektra_api version="1.0.0.0"><favorite status="200" times="1"/></plektra_api>'
    auth = record.get("wsse") or {}
    auth_status = 202 if auth.get("valid") else 401
    if path.endswith("/user/index.aspx"):
        return 200, '<plektra_api version="1.0.0.0"><auth status="%d" message="x"/></plektra_api>' % auth_status
    if path.endswith("/post/index.aspx"):
        if auth_status != 202:
            return 200, ('<plektra_api version="1.0.0.0"><post message="no"/><auth status="%d"/></plektra_api>'
                         % auth_status)
        return 200, '<plektra_api version="1.0.0.0"><post status="%d"/></plektra_api>' % (
            201 if record.get("pDocumentValid") else 400)
    return 404, "<html>not here</html>"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self, method):
        script = {}
        try:
            with open(self.server.script_file) as f:
                script = json.load(f)
        except (OSError, ValueError):
            pass
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        record = {
            "method": method,
            "path": url.path,
            "rawQuery": url.query,
            "query": urllib.parse.parse_qs(url.query, keep_blank_values=True),
            "headerLines": ["%s: %s" % (k, v) for k, v in self.headers.items()],
            "body": body,
            "form": urllib.parse.parse_qs(body, keep_blank_values=True) if method == "POST" else {},
        }
        if "X-WSSE" in self.headers:
            record["wsse"] = check_wsse(self.headers["X-WSSE"], script.get("account"))
        if method == "POST" and "p" in record["form"]:
            record["pDocumentValid"] = xmllint_ok(record["form"]["p"][0])
        with LOG_LOCK:
            with open(self.server.log_file, "a") as f:
                f.write(json.dumps(record) + "\n")

        route = script.get("routes", {}).get(url.path, {})
        if route.get("hang"):
            time.sleep(3600)
            return
        if route.get("delay_ms"):
            time.sleep(route["delay_ms"] / 1000.0)
        if "redirect" in route:
            self.send_response(302)
            self.send_header("Location", route["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        status, text = default_reply(url.path, record, script)
        status = route.get("status", status)
        if "body" in route:
            text = route["body"]
        if "bodyRepeat" in route:
            text = text * route["bodyRepeat"]
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--tls", action="store_true")
    ap.add_argument("--host", default="localhost")
    args = ap.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.script_file = os.path.join(args.dir, "script.json")
    server.log_file = os.path.join(args.dir, "requests.jsonl")
    if args.tls:
        cert, key = make_certificates(args.dir, args.host)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("READY %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
