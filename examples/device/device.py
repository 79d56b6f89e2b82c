#!/usr/bin/env python3
"""Orvento's example device for small Linux boards (Raspberry Pi and the like), standard
library only. The same device as examples/device/posix_device.c and the Arduino sketch:

  - sends a sine as "analog input" on channel 1 (volts, two decimals) and a counter on
    channel 2, five times a second;
  - switches its LED on "#13F1;" and off on "#13F0;" (Orvento's push button on channel 13),
    prints "LED an"/"LED aus" and reports the state on channel 3;
  - prints every text of channel 9 (Orvento's string send field) and echoes it to Orvento's
    console.

Serial, through the tty file:   device.py --serial /dev/ttyAMA0 [--baud 115200]
UDP:                            device.py --udp 15006 [--to 127.0.0.1:15005] [--bind ADDR]

On a board, --led-gpio N switches /sys/class/gpio/gpioN as well (exported beforehand).
"""
import argparse
import math
import os
import re
import select
import socket
import sys
import termios
import time
import tty

MAX_COMMAND = 255  # characters of one command, "#" and ";" included


def number_command(channel, value, decimals):
    """'#<channel>F<value>;' in fixed notation (exponent form from 1e9 on)."""
    if not 0 <= channel <= 999 or not 0 <= decimals <= 9 or not math.isfinite(value):
        raise ValueError("channel 0-999, decimals 0-9, a finite value")
    text = f"{value:.{decimals}f}" if abs(value) < 1e9 else f"{value:.{decimals}e}"
    return f"#{channel}F{text};"


def text_command(channel, text):
    """'#<channel>S<text>;'; refused when the text would end the command early or is too long."""
    if ";" in text or any(ord(c) < 32 or ord(c) == 127 for c in text):
        raise ValueError("a text holds no ';' and no control character")
    command = f"#{channel}S{text};"
    if not 0 <= channel <= 999 or len(command.encode()) > MAX_COMMAND:
        raise ValueError("channel 0-999, at most 255 characters per command")
    return command


def console_command(line):
    """A console line: the two characters backslash and n are the console's line break."""
    return text_command(0, line + "\\n")


NUMBER = re.compile(r"[+-]?(\d+[.,]?\d*|[.,]\d+)([eE][+-]?\d+)?")


def to_number(payload):
    """Orvento's number rule: blanks around, sign, digits, one '.' or ',', exponent."""
    text = payload.strip(" ")
    if not NUMBER.fullmatch(text):
        return None
    return float(text.replace(",", "."))


class Parser:
    """Cuts received bytes into commands as Orvento does and decodes them."""

    def __init__(self, on_number, on_text):
        self.on_number, self.on_text = on_number, on_text
        self.command = None  # the characters of the open command, or None outside one

    def reset(self):
        self.command = None

    def feed(self, data):
        for byte in data:
            c = " " if byte < 32 else chr(byte)
            if self.command is None:
                if c == "#":
                    self.command = ["#"]
                continue
            self.command.append(c)
            if c == ";":
                command, self.command = "".join(self.command), None
                self.decode(command)
            elif len(self.command) == MAX_COMMAND:
                self.command = None

    def decode(self, command):
        for k in (2, 3, 4):
            if k < len(command) - 1 and command[k] in "FS":
                break
        else:
            return
        digits, payload = command[1:k], command[k + 1:-1]
        if not digits.isdigit() or not digits.isascii():
            return
        if command[k] == "S":
            self.on_text(int(digits), payload)
        else:
            value = to_number(payload)
            if value is not None:
                self.on_number(int(digits), value)


class Device:
    def __init__(self, send, led_gpio=None):
        self.send, self.led_gpio = send, led_gpio
        self.parser = Parser(self.on_number, self.on_text)

    def on_number(self, channel, value):
        if channel != 13:
            return
        on = value != 0
        print("LED an" if on else "LED aus", flush=True)
        if self.led_gpio is not None:
            with open(f"/sys/class/gpio/gpio{self.led_gpio}/value", "w") as f:
                f.write("1" if on else "0")
        self.send(number_command(3, 1 if on else 0, 0))

    def on_text(self, channel, text):
        if channel != 9:
            return
        print(f"Text: {text}", flush=True)
        try:
            self.send(console_command(text))
        except ValueError:
            pass  # too long for one command: not echoed


def open_serial(path, baud):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    speed = getattr(termios, f"B{baud}")
    attrs[4] = attrs[5] = speed
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    return fd


def main():
    args = argparse.ArgumentParser(description="Orvento's example device")
    where = args.add_mutually_exclusive_group(required=True)
    where.add_argument("--serial", metavar="TTY")
    where.add_argument("--udp", type=int, metavar="PORT", help="port for Orvento's commands")
    args.add_argument("--baud", type=int, default=115200)
    args.add_argument("--to", default="127.0.0.1:15005", help="Orvento's UDP receive interface")
    args.add_argument("--bind", default="127.0.0.1")
    args.add_argument("--period", type=float, default=0.2, help="seconds between values")
    args.add_argument("--led-gpio", type=int)
    opts = args.parse_args()

    if opts.serial:
        fd = open_serial(opts.serial, opts.baud)
        print(f"SERIAL {opts.serial} {opts.baud}", flush=True)

        def send(command):
            os.write(fd, command.encode())

        def receive(timeout):
            if select.select([fd], [], [], timeout)[0]:
                device.parser.feed(os.read(fd, 512))
    else:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((opts.bind, opts.udp))
        host, port = opts.to.rsplit(":", 1)
        peer = (host, int(port))
        print(f"UDP {opts.bind}:{opts.udp} -> {opts.to}", flush=True)

        def send(command):  # one command per datagram
            sock.sendto(command.encode(), peer)

        def receive(timeout):
            if select.select([sock], [], [], timeout)[0]:
                device.parser.feed(sock.recv(2048))
                device.parser.reset()  # a datagram holds whole commands

    device = Device(send, opts.led_gpio)
    send(console_command("device.py bereit"))
    counter, next_time = 0, time.monotonic()
    try:
        while True:
            wait = next_time - time.monotonic()
            if wait > 0:
                receive(wait)
                continue
            next_time += opts.period
            send(number_command(1, 2.5 + 2.5 * math.sin(counter * 0.1), 2))
            send(number_command(2, counter, 0))
            counter += 1
    except KeyboardInterrupt:
        return 0


if __name__ == "__main__":
    sys.exit(main())
