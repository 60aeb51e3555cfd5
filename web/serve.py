#!/usr/bin/env python3
"""Serves the built page on 127.0.0.1 for a local user, with the headers
that make it cross-origin isolated (COOP and COEP), so that a browser gives
it SharedArrayBuffer; nothing is listened to beyond this computer."""
import argparse
import functools
import http.server
import sys


class IsolatingHandler(http.server.SimpleHTTPRequestHandler):
    """Static files with the isolation headers and no caching, so that a
    rebuilt page is always the one shown."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm", ".svg": "image/svg+xml"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def make_server(folder, port, verbose=False):
    """A server of `folder` on 127.0.0.1:`port` (0: any free port)."""
    handler = functools.partial(IsolatingHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.verbose = verbose
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", help="the built site, e.g. build/web/site")
    parser.add_argument("--port", type=int, default=8019, help="port on 127.0.0.1 (default 8019; 0: any free)")
    options = parser.parse_args()
    try:
        server = make_server(options.folder, options.port, verbose=True)
    except OSError as error:
        sys.exit(f"serve.py: cannot listen on 127.0.0.1:{options.port}: {error.strerror} (try --port)")
    print(f"The page is at http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C ends the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
