#!/usr/bin/python3
"""Independent reader of the document writers' files, on Pillow and poppler.

  check_output.py describe FILE
      one line per page: "FORMAT WIDTHxHEIGHT MODE dpi=X,Y" (dpi=none when
      the file gives none), as Pillow reads it
  check_output.py same-pixels FILE PAGE SCANFILE [MEAN]
      page PAGE (from 1) of FILE against the scan file, which Pillow opens
      as the bitmap file it is; exact unless MEAN, the largest mean absolute
      difference allowed (for JPEG).  A PDF page's image is taken out with
      pdfimages.  Exits 1 with what differs.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageStat


def pages(image):
    for index in range(getattr(image, "n_frames", 1)):
        image.seek(index)
        yield image


def describe(path):
    with Image.open(path) as image:
        for page in pages(image):
            dpi = page.info.get("dpi")
            dpi_text = "%d,%d" % (round(dpi[0]), round(dpi[1])) if dpi else "none"
            print("%s %dx%d %s dpi=%s" % (image.format, page.size[0], page.size[1], page.mode, dpi_text))
    return 0


def page_image(path, number, workdir):
    if path.endswith(".pdf"):
        prefix = os.path.join(workdir, "page")
        subprocess.run(["pdfimages", "-f", str(number), "-l", str(number), "-png", path, prefix], check=True)
        names = sorted(n for n in os.listdir(workdir) if n.startswith("page"))
        if len(names) != 1:
            raise SystemExit("page %d holds %d images" % (number, len(names)))
        return Image.open(os.path.join(workdir, names[0]))
    image = Image.open(path)
    image.seek(number - 1)
    return image


def same_pixels(path, number, reference_path, mean_allowed):
    with tempfile.TemporaryDirectory() as workdir:
        seen = page_image(path, number, workdir).convert("RGB")
    expected = Image.open(reference_path).convert("RGB")
    if seen.size != expected.size:
        print("size %s, the scan file's %s" % (seen.size, expected.size))
        return 1
    difference = ImageChops.difference(seen, expected)
    if mean_allowed is None:
        box = difference.getbbox()
        if box:
            print("pixels differ within %s" % (box,))
            return 1
        return 0
    mean = sum(ImageStat.Stat(difference).mean) / 3
    if mean > mean_allowed:
        print("mean difference %.2f beyond %.2f" % (mean, mean_allowed))
        return 1
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "describe":
        return describe(argv[2])
    if len(argv) in (5, 6) and argv[1] == "same-pixels":
        return same_pixels(argv[2], int(argv[3]), argv[4], float(argv[5]) if len(argv) == 6 else None)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
