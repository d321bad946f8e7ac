#!/usr/bin/python3
"""Prints the entries totem-pl-parser reads from a playlist file, one per line:
the local path (or the URI when not local), a TAB, and the title ("" when none).
The first line is the parser's result code."""
import sys

import gi

gi.require_version("TotemPlParser", "1.0")
from gi.repository import Gio, TotemPlParser  # noqa: E402


def main(path):
    parser = TotemPlParser.Parser()
    parser.set_property("recurse", False)
    parser.set_property("disable-unsafe", True)
    entries = []

    def on_entry(_parser, uri, metadata):
        location = Gio.File.new_for_uri(uri)
        local = location.get_path() if location.has_uri_scheme("file") else None
        entries.append((local or uri, metadata.get("title") or ""))

    parser.connect("entry-parsed", on_entry)
    result = parser.parse(Gio.File.new_for_path(path).get_uri(), False)
    print(int(result))
    for location, title in entries:
        print(f"{location}\t{title}")


if __name__ == "__main__":
    main(sys.argv[1])
