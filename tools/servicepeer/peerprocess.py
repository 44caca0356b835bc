"""Starts the service peer as a child process for the benchmarks and waits
until it is ready; the C++ tests use servicepeer.h instead."""
import os
import subprocess
import sys
import time

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "servicepeer.py")


def start_peer(state, time_limit=900):
    """The peer process and its ports file as a dict ("https", "ftp", "http", "ca")."""
    peer = subprocess.Popen(["/usr/bin/python3", SCRIPT, "--state", state, "--time-limit", str(time_limit)])
    ports = os.path.join(state, "ports")
    for _ in range(600):
        if os.path.exists(ports):
            with open(ports, encoding="utf-8") as f:
                return peer, dict(line.split("=", 1) for line in f.read().split())
        if peer.poll() is not None:
            sys.exit("the service peer did not start")
        time.sleep(0.05)
    sys.exit("the service peer did not get ready")
