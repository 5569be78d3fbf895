#!/usr/bin/env python3
"""Serves the assembled browser build (build-web/site) the way a good host would.

    python3 scripts/serve_web.py [--port 8000] [--bind 127.0.0.1] [SITE]

- NAME.br is sent for NAME, with Content-Encoding: br, when the browser accepts brotli; NAME.gz,
  with Content-Encoding: gzip, when it accepts gzip but not brotli; NAME itself otherwise. A file
  with a compressed copy is sent with Vary: Accept-Encoding.
- Names carrying a content hash (dual_task.3f9a2c1e.wasm) never change: they are cached for a
  year and never asked again. Everything else (index.html, the manifest, the service worker, the
  icons) is asked again on every use (no-cache), answered 304 when unchanged.
- WebAssembly, JavaScript and the manifest get the types browsers insist on.

Port 0 takes a free port. The first line on standard output names the address.
"""

import argparse
import email.utils
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".csv": "text/csv; charset=utf-8",
    ".gz": "application/gzip",
    ".br": "application/octet-stream",
}
HASHED = re.compile(r"\.[0-9a-f]{8,}\.[A-Za-z0-9]+$")
LONG_CACHE = "public, max-age=31536000, immutable"
# The compressed copies the build writes beside a file, best first: (suffix, coding, aliases).
CODINGS = ((".br", "br", ("br",)), (".gz", "gzip", ("gzip", "x-gzip")))
COPY_SUFFIXES = tuple(suffix for suffix, _, _ in CODINGS)


def accepted(header):
    """The q value an Accept-Encoding value gives each coding it names ("*" for the rest)."""
    q_of = {}
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        coding = fields[0].lower()
        if not coding:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        q_of[coding] = q
    return q_of


def choose_encoding(header, has_copy):
    """The compressed copy to send as (suffix, coding), or None for the file itself: the best copy
    that exists (has_copy(suffix)) and that the Accept-Encoding value allows. A coding is allowed
    when named with a q above 0, or, when not named, by a "*" with a q above 0. Without the
    header no copy is allowed, and the file goes out as it is."""
    q_of = accepted(header)
    for suffix, coding, aliases in CODINGS:
        named = [q_of[a] for a in aliases if a in q_of]
        q = max(named) if named else q_of.get("*", 0.0)
        if q > 0 and has_copy(suffix):
            return suffix, coding
    return None


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    server_version = "dual-task-site"

    def file_for(self):
        """The file a GET or HEAD names, or None when it is not a file of the site."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        parts = [p for p in path.split("/") if p]
        if any(p in (".", "..") or "\\" in p or "\0" in p for p in parts):
            return None
        name = os.path.join(self.directory, *parts)
        return name if os.path.isfile(name) else None

    def send_head(self):
        name = self.file_for()
        if name is None:
            self.send_error(404, "not found")
            return None
        encoding = None
        sent = name
        if not name.endswith(COPY_SUFFIXES):
            chosen = choose_encoding(self.headers.get("Accept-Encoding"),
                                     lambda suffix: os.path.isfile(name + suffix))
            if chosen:
                sent, encoding = name + chosen[0], chosen[1]
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "not found")
            return None
        try:
            st = os.fstat(f.fileno())
            modified = email.utils.formatdate(int(st.st_mtime), usegmt=True)
            since = self.headers.get("If-Modified-Since")
            if since and "If-None-Match" not in self.headers:
                try:
                    unchanged = email.utils.parsedate_to_datetime(since).timestamp() >= int(st.st_mtime)
                except (TypeError, ValueError, IndexError, OverflowError):
                    unchanged = False
                if unchanged:
                    self.send_response(304)
                    self.send_common(name, modified)
                    self.end_headers()
                    f.close()
                    return None
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1].lower(),
                                                       "application/octet-stream"))
            self.send_header("Content-Length", str(st.st_size))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.send_common(name, modified)
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def send_common(self, name, modified):
        self.send_header("Last-Modified", modified)
        self.send_header("Cache-Control",
                         LONG_CACHE if HASHED.search(os.path.basename(name)) else "no-cache")
        if not name.endswith(COPY_SUFFIXES) and any(os.path.isfile(name + c[0]) for c in CODINGS):
            # A cache between must not hand compressed bytes to a browser that did not ask for them.
            self.send_header("Vary", "Accept-Encoding")


def main():
    parser = argparse.ArgumentParser(description="Serves the browser build of the game.")
    parser.add_argument("site", nargs="?", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build-web", "site"))
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    site = os.path.abspath(args.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit(f"serve_web.py: no index.html in {site}; build it with scripts/build_web.sh")

    def handler(*a, **kw):
        return SiteHandler(*a, directory=site, **kw)

    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        host, port = server.server_address[:2]
        print(f"serving {site} on http://{host}:{port}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
