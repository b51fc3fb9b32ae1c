#!/usr/bin/python3
"""The web page's sizes: each file a visit loads (and the service worker
keeps), as served and as gzip -9 would send it, and their total.

Usage: page_sizes.py PAGE_DIR
"""
import gzip
import os
import sys


def main():
    page = sys.argv[1]
    names = sorted(name for name in os.listdir(page)
                   if os.path.isfile(os.path.join(page, name)))
    total = packed_total = 0
    print(f"{'file':<24} {'bytes':>9} {'gzip -9':>9}")
    for name in names:
        with open(os.path.join(page, name), "rb") as file:
            data = file.read()
        packed = len(gzip.compress(data, compresslevel=9, mtime=0))
        total += len(data)
        packed_total += packed
        print(f"{name:<24} {len(data):>9} {packed:>9}")
    print(f"{'total':<24} {total:>9} {packed_total:>9}")


if __name__ == "__main__":
    main()
