#!/usr/bin/python3
"""Writes a shop folder of PAGES pages of about 4 KB and PICTURES pictures of about 30 KB
in the seven published folders, or changes a share of its files (same size, new bytes).

make_shop.py create SHOP [PAGES] [PICTURES]
make_shop.py change SHOP PERCENT
"""
import os
import random
import sys


def create(shop, pages, pictures):
    rng = random.Random(1)
    folders = {name: os.path.join(shop, name) for name in
               ("", "xml", "images", "images/small", "images/medium", "images/big", "files")}
    for path in folders.values():
        os.makedirs(path, exist_ok=True)
    xml_pages = pages // 20
    for i in range(pages):
        folder, name = (folders["xml"], f"shop{i}.xml") if i < xml_pages else (folders[""], f"shop{i}.htm")
        with open(os.path.join(folder, name), "wb") as f:
            f.write(os.urandom(4096 + rng.randrange(-512, 512)))
    picture_folders = ["images/small", "images/medium", "images/big", "images", "files"]
    weights = [0.32, 0.32, 0.32, 0.02, 0.02]
    for i in range(pictures):
        where = rng.choices(picture_folders, weights)[0]
        ext = ".pdf" if where == "files" else ".jpg"
        with open(os.path.join(folders[where], f"a{i}{ext}"), "wb") as f:
            f.write(os.urandom(30720 + rng.randrange(-4096, 4096)))


def change(shop, percent):
    files = sorted(os.path.join(d, n) for d, _, names in os.walk(shop) for n in names)
    rng = random.Random(2)
    chosen = rng.sample(files, max(1, len(files) * percent // 100))
    for path in chosen:
        size = os.path.getsize(path)
        with open(path, "wb") as f:
            f.write(os.urandom(size))
    print(len(chosen))


if __name__ == "__main__":
    if sys.argv[1] == "create":
        create(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 10000,
               int(sys.argv[4]) if len(sys.argv) > 4 else 2000)
    else:
        change(sys.argv[2], int(sys.argv[3]))
