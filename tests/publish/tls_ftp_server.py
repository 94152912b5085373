#!/usr/bin/python3
"""pyftpdlib with explicit TLS required on control and data connections, for the client
tests. Every data connection's handshake is logged as "reused" or "fresh" (whether it
resumed the control connection's TLS session); with --require-reuse a fresh one is
refused, as vsftpd does by default.

  tls_ftp_server.py --home DIR --cert PEM --key PEM --port-file F --log F [--require-reuse]
"""
import argparse
import os
import sys
import threading

from OpenSSL._util import lib
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--home", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--require-reuse", action="store_true")
    parser.add_argument("--lifetime", type=float, default=60)
    args = parser.parse_args()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()

    class DataHandler(TLS_DTPHandler):
        def handle_ssl_established(self):
            reused = bool(lib.SSL_session_reused(self.socket._ssl))
            with open(args.log, "a") as f:
                f.write(("reused" if reused else "fresh") + "\n")
            if args.require_reuse and not reused:
                self.cmd_channel.respond("522 SSL connection failed: session reuse required")
                self.close()
                return
            super().handle_ssl_established()

    authorizer = DummyAuthorizer()
    authorizer.add_user("alice", "secret", args.home, perm="elradfmwMT")
    handler = TLS_FTPHandler
    handler.authorizer = authorizer
    handler.certfile = args.cert
    handler.keyfile = args.key
    handler.tls_control_required = True
    handler.tls_data_required = True
    handler.dtp_handler = DataHandler
    server = FTPServer(("127.0.0.1", 0), handler)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.socket.getsockname()[1]))
    os.rename(tmp, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
