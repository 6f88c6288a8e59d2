"""Pictures as binary PPM files (P6, 8 bits a channel), the form in which
the game's headless frame writers leave their pages for the X server and
browser tests, and in which those leave a screenshot that did not match.
"""
from array import array


def read_ppm(path, size=None, mask=0xFFFFFF):
    """(width, height, pixels): pixels as 0xRRGGBB values, rows top first,
    each cut by `mask` (a test comparing at the game's 16-bit precision
    masks the bits a display widens in its own way). With `size`, a
    (width, height) pair, a picture of another size is an error."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        magic, dims, depth, rgb = data.split(b"\n", 3)
        width, height = (int(v) for v in dims.split())
    except ValueError:
        raise ValueError(f"{path}: not a PPM picture") from None
    if magic != b"P6" or depth != b"255" or len(rgb) != width * height * 3:
        raise ValueError(f"{path}: not an 8-bit binary PPM picture")
    if size is not None and (width, height) != tuple(size):
        raise ValueError(f"{path}: {width}x{height}, not {size[0]}x{size[1]}")
    pixels = array("I", ((rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]) & mask for i in range(0, len(rgb), 3)))
    return width, height, pixels


def write_ppm(path, width, height, pixels):
    """Writes 0xRRGGBB values, rows top first, as a PPM picture."""
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(bytes(b for v in pixels for b in (v >> 16 & 255, v >> 8 & 255, v & 255)))
