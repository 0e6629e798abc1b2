#!/usr/bin/env python3
"""Fails when a source file includes a header from a folder that stands above its own.

usage: check_layers.py [ROOT]   (ROOT holds src/ and tools/; default: the repository)
The order is src/layers.txt, lowest first. Prints one line per include that runs back up.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def read_order(path):
    order = [ln.strip() for ln in path.read_text().splitlines()]
    order = [ln for ln in order if ln and not ln.startswith('#')]
    return {folder: rank for rank, folder in enumerate(order)}


def folder_of(rel, ranks):
    # The deepest listed folder that holds the path ("engine/core/math/x.h" -> "engine/core").
    parts = rel.split('/')
    for n in range(len(parts) - 1, 0, -1):
        candidate = '/'.join(parts[:n])
        if candidate in ranks:
            return candidate
    return None


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    ranks = read_order(root / 'src' / 'layers.txt')
    lua_rank = ranks.get('engine/lua', -1)
    faults = []
    files = [p for base in ('src', 'tools') for p in (root / base).rglob('*') if p.suffix in ('.h', '.cpp')]
    for path in sorted(files):
        rel = path.relative_to(root).as_posix()
        rel = rel[len('src/'):] if rel.startswith('src/') else rel
        own = folder_of(rel, ranks)
        if own is None:
            faults.append(f'{rel}: its folder is not in src/layers.txt')
            continue
        allowed = ranks[own]
        if path.name.endswith('_reflect.cpp'):
            allowed = max(allowed, lua_rank)
        for n, line in enumerate(path.read_text(errors='replace').splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = folder_of(m.group(1), ranks)
            if target is not None and ranks[target] > allowed:
                faults.append(f'{rel}:{n}: includes "{m.group(1)}" ({target} stands above {own})')
    for f in faults:
        print(f)
    print(f'layers: {len(files)} files, {len(faults)} includes against the order')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
