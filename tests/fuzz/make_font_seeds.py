#!/usr/bin/python3
"""Fills corpus/font_metadata and corpus/font_preview with seeds: copies of a few small test fixtures,
plus WOFF and WOFF2 forms of one of them so that FreeType's decompression is reached, and the
regression inputs of bugs the fuzzers found (tests/font/text_tools reads them too):

empty_capital_h.ttf  vox.ttf with an empty glyph for H: its cap height once measured the smallest
                     positive float, and the preview's scale came out infinite.
bad_table_directory.woff  a WOFF file whose tables FreeType rejects: opening it through our
                     own stream leaked the stream FreeType made for the unpacked tables (kept
                     as found by the metadata fuzzer, not generated).

Run with /usr/bin/python3 (Debian's python3-fonttools and python3-brotli). The outputs are
committed; rerun only to change the seeds. Crash reproducers in those folders are kept.
"""

import pathlib
import shutil

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph

HERE = pathlib.Path(__file__).resolve().parent
FIXTURES = HERE.parent / "fixtures"

SEEDS = {
    "font_metadata": [
        "fonts/collection.ttc",
        "fonts/dot_postscript.ttf",
        "fonts/latin1_family.bdf",
        "fonts/no_family.ttc",
        "fonts/question_mac.ttf",
        "fonts/variable.ttf",
        "previews/cafe.otf",
    ],
    "font_preview": [
        "fonts/collection.ttc",
        "fonts/variable.ttf",
        "previews/blank.ttf",
        "previews/cafe.otf",
        "previews/vox.ttf",
    ],
}


def main():
    for target, fixtures in SEEDS.items():
        folder = HERE / "corpus" / target
        folder.mkdir(parents=True, exist_ok=True)
        for fixture in fixtures:
            shutil.copyfile(FIXTURES / fixture, folder / pathlib.Path(fixture).name)
        for flavor in ("woff", "woff2"):
            font = TTFont(FIXTURES / "previews/vox.ttf", recalcTimestamp=False)
            font.flavor = flavor
            font.save(folder / f"vox.{flavor}")

    font = TTFont(FIXTURES / "previews/vox.ttf", recalcTimestamp=False)
    font["glyf"]["H"] = Glyph()
    save_for_preview(font, "empty_capital_h.ttf")


def save_for_preview(font, name):
    """The preview fuzzer picks its request from the input's length; a multiple of 40 asks for the
    preview at 12 points without names, as the catalogue mostly does. Zero bytes after the last
    table change nothing for FreeType."""
    path = HERE / "corpus/font_preview" / name
    font.save(path)
    data = path.read_bytes()
    path.write_bytes(data + bytes(-len(data) % 40))


if __name__ == "__main__":
    main()
