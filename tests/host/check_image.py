#!/usr/bin/python3
"""Independent reader for kdscan's output files, built on Pillow.

  check_image.py size FILE
      prints "WIDTH HEIGHT MODE"
  check_image.py compare TYPE FILE REFERENCE [ROWS]
      compares FILE with a full-colour reference rendering of the same area
      as the image type TYPE should show it; averages blocks of 8 x 8 pixels
      so that halftoning and dithering count only as much as they change the
      tone; only the first ROWS rows when given.  Prints the mean difference
      and exits 1 when it is beyond the type's tolerance.
  check_image.py same-pixels A B
      exits 0 when both files decode to the same RGB pixels.
  check_image.py info FILE
      prints "FORMAT WIDTH HEIGHT MODE XDPI YDPI PAGES" (dpi 0 when the file
      records none, dpi rounded to whole numbers).
"""
import sys

from PIL import Image, ImageChops, ImageStat

BLOCK = 8

# Mean absolute difference of 8 x 8 block averages (0..255) each type may show.
# Full colour and 256-level grey are exact but for sampling at feature edges;
# the others quantise, and the one- and two-bit types halftone.
TOLERANCE = {
    "full": 1, "256": 3, "64": 4, "8": 5,
    "grey256": 1, "grey16": 4, "grey4": 4, "mono": 5,
}
GREY_TYPES = {"grey256", "grey16", "grey4", "mono"}


def grey(image):
    # the scanner's reading of grey: (77 R + 150 G + 29 B) / 256
    r, g, b = image.split()
    return Image.merge("RGB", (r, g, b)).convert("L", (77 / 256, 150 / 256, 29 / 256, 0))


def expected_view(reference, image_type):
    return grey(reference) if image_type in GREY_TYPES else reference


def blocks(image):
    width, height = image.size
    width -= width % BLOCK
    height -= height % BLOCK
    return image.crop((0, 0, width, height)).reduce(BLOCK)


def compare(image_type, path, reference_path, rows=None):
    scanned = Image.open(path).convert("RGB")
    reference = Image.open(reference_path).convert("RGB")
    if scanned.size != reference.size:
        print("size %s, reference %s" % (scanned.size, reference.size))
        return 1
    if rows:
        box = (0, 0, scanned.size[0], min(int(rows), scanned.size[1]))
        scanned, reference = scanned.crop(box), reference.crop(box)
    expected = expected_view(reference, image_type)
    seen = grey(scanned) if image_type in GREY_TYPES else scanned
    difference = ImageChops.difference(blocks(seen), blocks(expected))
    mean = sum(ImageStat.Stat(difference).mean) / len(difference.getbands())
    print("mean block difference %.2f (tolerance %d)" % (mean, TOLERANCE[image_type]))
    return 0 if mean <= TOLERANCE[image_type] else 1


def same_pixels(a, b):
    first = Image.open(a).convert("RGB")
    second = Image.open(b).convert("RGB")
    if first.size != second.size:
        print("sizes differ: %s %s" % (first.size, second.size))
        return 1
    box = ImageChops.difference(first, second).getbbox()
    if box:
        print("pixels differ within %s" % (box,))
        return 1
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "size":
        image = Image.open(argv[2])
        print("%d %d %s" % (image.size[0], image.size[1], image.mode))
        return 0
    if len(argv) == 3 and argv[1] == "info":
        image = Image.open(argv[2])
        dpi = image.info.get("dpi", (0, 0))
        pages = getattr(image, "n_frames", 1)
        print("%s %d %d %s %d %d %d" % (image.format, image.size[0], image.size[1], image.mode,
                                        round(float(dpi[0])), round(float(dpi[1])), pages))
        return 0
    if len(argv) in (5, 6) and argv[1] == "compare":
        return compare(argv[2], argv[3], argv[4], argv[5] if len(argv) == 6 else None)
    if len(argv) == 4 and argv[1] == "same-pixels":
        return same_pixels(argv[2], argv[3])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
