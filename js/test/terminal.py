# Runs a command with standard input and output on a new pseudo-terminal, as at a
# console: python3 terminal.py COMMAND [ARG...] < KEYS. The keys are typed at once,
# with echo and output processing off, so that the terminal shows the program's bytes
# as it wrote them; those go to standard output, the command's standard error passes
# through, and the command's status is this one's.
# SPDX-License-Identifier: MIT
import os
import subprocess
import sys
import termios

master, terminal = os.openpty()
settings = termios.tcgetattr(terminal)
settings[1] &= ~termios.OPOST
settings[3] &= ~(termios.ECHO | termios.ECHOCTL)
termios.tcsetattr(terminal, termios.TCSANOW, settings)
program = subprocess.Popen(sys.argv[1:], stdin=terminal, stdout=terminal)
os.close(terminal)
os.write(master, sys.stdin.buffer.read())

output = bytearray()
while True:
    try:
        piece = os.read(master, 65536)
    except OSError:  # EIO: the program has ended and closed the terminal
        break
    if not piece:
        break
    output += piece
sys.stdout.buffer.write(output)
status = program.wait()
sys.exit(status if status >= 0 else 128 - status)
