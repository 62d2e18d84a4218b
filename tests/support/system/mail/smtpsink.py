#!/usr/bin/env python3
"""A mail sink for the tests: an SMTP server on 127.0.0.1 that stores each message's bytes, exactly as they
arrived, in a file of its own in a folder. Prints "ready PORT" once it listens; ends on SIGTERM.

Usage: smtpsink.py FOLDER
"""
import asyncio
import os
import signal
import socket
import sys

from aiosmtpd.controller import Controller


class RawFiles:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.folder, "mail-%d.eml" % self.count)
        with open(path + ".part", "wb") as f:
            f.write(envelope.original_content)
        with open(path + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos) + "\n")
        os.rename(path + ".part", path)
        return "250 OK"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    folder = sys.argv[1]
    port = free_port()
    controller = Controller(RawFiles(folder), hostname="127.0.0.1", port=port)
    controller.start()
    print("ready %d" % port, flush=True)
    loop = asyncio.new_event_loop()
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.run_forever()
    controller.stop()


if __name__ == "__main__":
    main()
