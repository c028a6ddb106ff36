#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Replays a terminal's byte log in pyte and prints what the terminal shows.
#
#   replay_screen.py LOG COLUMNS ROWS ENCODING
#
# Prints ROWS lines of the screen's characters (trailing blanks kept), then "cursor X Y"
# (counted from 1), then ROWS lines of cell looks, one "foreground/background/bold/blink"
# token per cell, separated by blanks.
import io
import sys

import pyte


class BlinkingScreen(pyte.Screen):
    """pyte keeps no blink: here it is kept as italics, which the programs never send."""

    def select_graphic_rendition(self, *attrs, **flags):
        blink = {5: 3, 25: 23}
        super().select_graphic_rendition(*(blink.get(a, a) for a in attrs), **flags)


def main():
    log, columns, rows, encoding = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    with open(log, "rb") as data:
        text = data.read().decode(encoding, errors="replace")
    screen = BlinkingScreen(columns, rows)
    stream = pyte.Stream(screen)
    # A terminal that is not UTF-8 honours the designation of its line-drawing set.
    stream.use_utf8 = encoding.lower().replace("-", "") == "utf8"
    stream.feed(text)
    out = io.TextIOWrapper(sys.stdout.buffer, encoding="utf-8")
    for row in range(rows):
        out.write("".join(screen.buffer[row][column].data for column in range(columns)) + "\n")
    out.write("cursor %d %d\n" % (screen.cursor.x + 1, screen.cursor.y + 1))
    for row in range(rows):
        cells = (screen.buffer[row][column] for column in range(columns))
        out.write(" ".join("%s/%s/%d/%d" % (c.fg, c.bg, c.bold, c.italics) for c in cells) + "\n")
    out.flush()


main()
