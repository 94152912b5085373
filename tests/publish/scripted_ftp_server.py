#!/usr/bin/python3
"""A small FTP server for the client tests that misbehaves on request.

It speaks just enough FTP for the client (USER PASS TYPE CWD MKD CDUP DELE QUIT PASV PORT
STOR NLST AUTH) and takes its quirks from a JSON script:

  greeting          list of greeting lines            (["220 Scripted server ready"])
  line_end          "\r\n" or "\n"                      ("\r\n")
  chunk, chunk_ms   write replies in pieces of this many bytes, pausing between them
  replies           {"CMD": [lines]} replace the normal reply of a command
  silent            ["CMD", ...] commands that get no reply at all
  hangup_on         ["CMD", ...] close the control connection when the command arrives
  pasv_address      address written into the 227 reply ("127.0.0.1")
  stor_first        first reply to STOR ("150 Ok to send data.")
  stor_final        final reply to STOR ("226 Transfer complete.")
  stor_data_hangup  close the data connection after this many bytes, then send stor_final
  stor_hangup       close the control connection after this many bytes of data
  stor_stall        stop reading the data connection after this many bytes
  stor_stall_once   stall only the first STOR of the server's life
  stor_fail         {"name": "451 ..."} answer the STOR of these files at once
  nlst_names        names sent for NLST
  nlst_bundle       send the names and close first, then "150" and "226" in one write

Every command line received is appended to the transcript file; stored files land in
the store folder. The server gives up after --lifetime seconds whatever happens.
"""
import argparse
import json
import os
import socket
import sys
import threading
import time

# Server-wide: how many STOR commands stalled so far (sessions come one after the other).
stalls = [0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--transcript", required=True)
    parser.add_argument("--store", required=True)
    parser.add_argument("--lifetime", type=float, default=60)
    args = parser.parse_args()
    with open(args.script, encoding="utf-8") as f:
        script = json.load(f)

    # Hard limit: a test that forgets the server must not leave it running.
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(tmp, args.port_file)

    while True:
        conn, _ = listener.accept()
        try:
            Session(conn, script, args).run()
        except (OSError, ConnectionError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass


class Session:
    def __init__(self, conn, script, args):
        self.conn = conn
        self.script = script
        self.args = args
        self.end = script.get("line_end", "\r\n")
        self.passive = None
        self.active = None
        self.buffer = b""

    def log(self, line):
        with open(self.args.transcript, "a", encoding="latin-1") as f:
            f.write(line + "\n")

    def send(self, lines):
        data = "".join(line + self.end for line in lines).encode("latin-1")
        chunk = self.script.get("chunk", 0)
        if not chunk:
            self.conn.sendall(data)
            return
        for i in range(0, len(data), chunk):
            self.conn.sendall(data[i:i + chunk])
            time.sleep(self.script.get("chunk_ms", 5) / 1000.0)

    def read_line(self):
        while b"\n" not in self.buffer:
            data = self.conn.recv(4096)
            if not data:
                return None
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.rstrip(b"\r").decode("latin-1")

    def run(self):
        self.send(self.script.get("greeting", ["220 Scripted server ready"]))
        replies = self.script.get("replies", {})
        while True:
            line = self.read_line()
            if line is None:
                return
            self.log(line)
            verb, _, arg = line.partition(" ")
            verb = verb.upper()
            if verb in self.script.get("hangup_on", []):
                return
            if verb in self.script.get("silent", []):
                continue
            if verb in replies and verb not in ("STOR", "NLST"):
                self.send(replies[verb])
                if verb == "QUIT":
                    return
                continue
            handler = getattr(self, "do_" + verb, None)
            if handler is None:
                self.send(["502 Command not implemented."])
            elif handler(arg) == "close":
                return

    # ---- commands -------------------------------------------------------------
    def do_USER(self, arg):
        self.send(["331 Please specify the password."])

    def do_PASS(self, arg):
        self.send(["230 Login successful."] if arg == "secret" else ["530 Login incorrect."])

    def do_TYPE(self, arg):
        self.send(["200 Type set to " + arg + "."])

    def do_CWD(self, arg):
        self.send(["250 Directory successfully changed."])

    def do_MKD(self, arg):
        self.send(['257 "' + arg + '" created'])

    def do_CDUP(self, arg):
        self.send(["250 Directory successfully changed."])

    def do_DELE(self, arg):
        self.send(["250 Delete operation successful."])

    def do_QUIT(self, arg):
        self.send(["221 Goodbye."])
        return "close"

    def do_PASV(self, arg):
        if self.passive:
            self.passive.close()
        self.passive = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.passive.bind(("127.0.0.1", 0))
        self.passive.listen(1)
        port = self.passive.getsockname()[1]
        address = self.script.get("pasv_address", "127.0.0.1").replace(".", ",")
        self.send(["227 Entering Passive Mode (%s,%d,%d)." % (address, port >> 8, port & 255)])

    def do_PORT(self, arg):
        parts = [int(p) for p in arg.split(",")]
        self.active = (".".join(str(p) for p in parts[:4]), parts[4] * 256 + parts[5])
        self.send(["200 PORT command successful."])

    def data_connection(self):
        if self.passive:
            self.passive.settimeout(10)
            data, _ = self.passive.accept()
            self.passive.close()
            self.passive = None
            return data
        data = socket.create_connection(self.active, timeout=10)
        self.active = None
        return data

    def do_STOR(self, arg):
        replies = self.script.get("replies", {})
        if "STOR" in replies:
            self.send(replies["STOR"])
            return
        failing = self.script.get("stor_fail", {})
        if arg in failing:
            self.send([failing[arg]])
            return
        data = self.data_connection()
        self.send([self.script.get("stor_first", "150 Ok to send data.")])
        received = b""
        data_hangup = self.script.get("stor_data_hangup")
        control_hangup = self.script.get("stor_hangup")
        stall = self.script.get("stor_stall")
        if stall is not None and self.script.get("stor_stall_once") and stalls[0] > 0:
            stall = None
        while True:
            if stall is not None and len(received) >= stall:
                stalls[0] += 1
                # Read nothing more, until the client gives up on the session.
                while self.conn.recv(4096):
                    pass
                data.close()
                return "close"
            chunk = data.recv(65536)
            if not chunk:
                break
            received += chunk
            if data_hangup is not None and len(received) >= data_hangup:
                break
            if control_hangup is not None and len(received) >= control_hangup:
                data.close()
                return "close"
        data.close()
        with open(os.path.join(self.args.store, arg), "wb") as f:
            f.write(received)
        self.send([self.script.get("stor_final", "226 Transfer complete.")])

    def do_NLST(self, arg):
        names = "".join(n + "\r\n" for n in self.script.get("nlst_names", [])).encode("latin-1")
        data = self.data_connection()
        if self.script.get("nlst_bundle"):
            data.sendall(names)
            data.close()
            time.sleep(0.2)
            self.send(["150 Here comes the directory listing.", "226 Directory send OK."])
            return
        self.send(["150 Here comes the directory listing."])
        data.sendall(names)
        data.close()
        self.send(["226 Directory send OK."])


if __name__ == "__main__":
    sys.exit(main())
