#!/usr/bin/python3
"""Prints every ID3v2 frame or Vorbis comment of a file as mutagen reads it,
one "KEY<TAB>value" line each, for the tag tests' before-and-after checks."""
import sys

import mutagen
from mutagen.id3 import ID3
from mutagen.oggvorbis import OggVorbis

path = sys.argv[1]
if path.endswith(".ogg"):
    for key, value in OggVorbis(path).tags:
        print(f"{key.upper()}\t{value!r}")
else:
    for frame in ID3(path).values():
        print(f"{frame.HashKey}\t{frame!r}")
