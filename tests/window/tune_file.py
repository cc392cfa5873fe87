"""Tune files for the window, browser and probe scenarios: "Zel_v2", then each record as
two 16-bit little-endian words (its delay in hundredths, its frequency in Hz)."""

import struct

SIGNATURE = b"Zel_v2"


def tune_bytes(records):
    return SIGNATURE + b"".join(struct.pack("<HH", delay, hz) for delay, hz in records)


def write_tune(path, records):
    with open(path, "wb") as f:
        f.write(tune_bytes(records))
    return path


def tune_records(data):
    """The (delay, hz) records of a tune file's bytes; None when they are no tune file."""
    if data[:len(SIGNATURE)] != SIGNATURE or (len(data) - len(SIGNATURE)) % 4:
        return None
    return [struct.unpack_from("<HH", data, k) for k in range(len(SIGNATURE), len(data), 4)]
