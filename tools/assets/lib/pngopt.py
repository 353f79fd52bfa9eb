"""Shrinks a rendered PNG in place: 8-bit palette via pngquant when the result
stays close to the original, otherwise the file is left as rendered."""
import subprocess


def optimise(path, quality="75-95"):
    # pngquant exits 99 when it cannot meet the quality floor; then the
    # full-colour file stays, which is the right choice for that image.
    result = subprocess.run(["pngquant", "--quality", quality, "--speed", "1", "--strip",
                             "--force", "--skip-if-larger", "--output", path, path],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if result.returncode not in (0, 98, 99):
        raise RuntimeError(f"pngquant failed on {path}: {result.stderr.decode().strip()}")
