"""Turns one icon of an iconify JSON emoji set (installed by npm under
tools/assets/node_modules) into a standalone SVG document."""
import json
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SETS = {
    "noto": os.path.join(HERE, "..", "node_modules", "@iconify-json", "noto", "icons.json"),
}
_cache = {}


def _load(set_name):
    if set_name not in _cache:
        with open(SETS[set_name], encoding="utf-8") as f:
            _cache[set_name] = json.load(f)
    return _cache[set_name]


def icon(set_name, name):
    """Returns (body, width, height) of an icon, following aliases."""
    data = _load(set_name)
    seen = set()
    while name not in data["icons"]:
        alias = data.get("aliases", {}).get(name)
        if alias is None or name in seen:
            raise KeyError(f"{set_name}:{name} is not in the emoji set")
        seen.add(name)
        name = alias["parent"]
    entry = data["icons"][name]
    width = entry.get("width", data.get("width", 16))
    height = entry.get("height", data.get("height", 16))
    return entry["body"], width, height


def prefix_ids(body, prefix):
    """Renames every id in an SVG fragment (and its references) so several
    fragments can share one document without clashing."""
    ids = set(re.findall(r'\bid="([^"]+)"', body))
    for old in sorted(ids, key=len, reverse=True):
        new = prefix + old
        body = body.replace(f'id="{old}"', f'id="{new}"')
        body = body.replace(f"url(#{old})", f"url(#{new})")
        body = body.replace(f'href="#{old}"', f'href="#{new}"')
    return body


def nested_svg(set_name, name, x, y, size, prefix):
    """An <svg> element placing the icon in a size x size box at (x, y)."""
    body, width, height = icon(set_name, name)
    body = prefix_ids(body, prefix)
    return (f'<svg x="{x}" y="{y}" width="{size}" height="{size}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>')


def document(set_name, name):
    body, width, height = icon(set_name, name)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" '
            f'xmlns:xlink="http://www.w3.org/1999/xlink" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>\n')
