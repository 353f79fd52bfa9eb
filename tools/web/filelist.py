#!/usr/bin/env python3
"""Writes SITE/picname-files.json, the list of every file of a built site, and stamps the
service worker SITE/sw.js with the build's version.

  tools/web/filelist.py SITE_DIR

The list is {"version": V, "files": [{"path", "bytes", "sha256", "stage"}, ...]}: paths relative
to the site folder; stage "title" for what the page loads before its first frame (the title
screen's assets are inside picname.data), "voice" for the answers' voices under assets/voice/,
which later_files.js fetches once the later files are in, "later" for the rest: the assets under
assets/, which the page's later_files.js fetches after the first frame and writes into the game's
file system, the page's other scripts, which it adds then, and the icons and manifest, which the
browser asks for when it wants them. The version is derived from every listed file's path and content, so two
different builds never share one. sw.js (the browser fetches it itself to look for a new build) and the list are not listed.
The worker precaches exactly this list and checks each file against its size and SHA-256.
"""
import hashlib
import json
import os
import sys

UNLISTED = {'sw.js', 'picname-files.json'}
# Everything the page needs before its first frame; the rest can come later, the voices last.
TITLE = {'index.html', 'picname.js', 'picname.wasm', 'picname.data'}
VOICES = 'assets/voice/'


def stage(path):
    if path in TITLE:
        return 'title'
    return 'voice' if path.startswith(VOICES) else 'later'


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ('-h', '--help'):
        print(__doc__.strip())
        return
    if len(sys.argv) != 2:
        sys.exit('usage: tools/web/filelist.py SITE_DIR')
    site = sys.argv[1]
    files = []
    for top, dirs, names in os.walk(site):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(top, name)
            path = os.path.relpath(full, site).replace(os.sep, '/')
            if path in UNLISTED:
                continue
            with open(full, 'rb') as f:
                data = f.read()
            files.append({'path': path, 'bytes': len(data),
                          'sha256': hashlib.sha256(data).hexdigest(),
                          'stage': stage(path)})
    files.sort(key=lambda f: f['path'])
    whole = hashlib.sha256()
    for f in files:
        whole.update(f'{f["path"]} {f["sha256"]}\n'.encode())
    version = whole.hexdigest()[:16]
    with open(os.path.join(site, 'picname-files.json'), 'w') as out:
        json.dump({'version': version, 'files': files}, out, indent=1)
        out.write('\n')
    worker = os.path.join(site, 'sw.js')
    if os.path.exists(worker):
        with open(worker) as f:
            text = f.read()
        if '@PICNAME_VERSION@' not in text:
            sys.exit(f'{worker}: no @PICNAME_VERSION@ to stamp (already stamped?)')
        with open(worker, 'w') as f:
            f.write(text.replace('@PICNAME_VERSION@', version))
    print(f'site version {version}, {len(files)} files, {sum(f["bytes"] for f in files)} bytes')


if __name__ == '__main__':
    main()
