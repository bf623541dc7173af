# The update service for the Windows update test: HTTPS on a free loopback
# port, the public-link API answering with the download link of the release
# file, and the file itself. Every request line goes to the log.
#   python3 update_service.py RELEASE CERT KEY PORT_FILE LOG_FILE
import http.server, json, os, ssl, sys, urllib.parse

release, cert, key, port_file, log_file = sys.argv[1:6]
api_path = "/v1/disk/public/resources/download"

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        with open(log_file, "a") as log:
            log.write("%s %s\n" % (self.command, self.path))

    def send(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        size = os.path.getsize(release)
        if path == api_path:
            host, port = self.server.server_address
            # Shaped as the public-link API answers: compact, the size before "&hid".
            href = "https://%s:%d/dl/file?uid=0&filename=Kvorlan.exe&disposition=attachment&fsize=%d&hid=1" % (
                host, port, size)
            reply = {"href": href, "method": "GET", "templated": False}
            self.send(200, json.dumps(reply, separators=(",", ":")).encode(), "application/json")
        elif path == "/dl/file":
            with open(release, "rb") as f:
                self.send(200, f.read(), "application/octet-stream")
        else:
            self.send(404, b"not found", "text/plain")

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()
