#!/usr/bin/env python3
"""A stand-in for the vendor web service on 127.0.0.1: answers the version request and logs
each request's path and arrival time (milliseconds since the epoch).

Usage: version-server.py PORT_FILE LOG_FILE JSON_BODY
"""
import http.server
import sys
import time

port_file, log_file, body = sys.argv[1], sys.argv[2], sys.argv[3].encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log_file, "a", encoding="utf-8") as log:
            log.write(f"{int(time.time() * 1000)} {self.path}\n")
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file, "w", encoding="utf-8") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
