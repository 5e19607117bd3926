"""Directories of many small files for the benchmark scripts."""

import os


def make_files(directory, count, long_names, size=None):
    """`count` files: long names that all need aliases of one basis, or 8.3 names. Each holds a
    short line, or `size` random bytes."""
    os.makedirs(directory)
    for i in range(count):
        name = f"Long file name {i:06d}.txt" if long_names else f"F{i:07d}.TXT"
        with open(os.path.join(directory, name), "wb") as f:
            f.write(os.urandom(size) if size else f"file {i}\n".encode())
