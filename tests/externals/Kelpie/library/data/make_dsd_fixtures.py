#!/usr/bin/python3
"""DSDIFF and WSD files built from the published layouts with numpy alone, apart from the library's
writers: python3 make_dsd_fixtures.py OUTDIR. Each file NAME gets NAME.planar beside it (the channel
bytes one channel after the other, as the reader must hand them out).

Other scripts import it for its writers (dsdiff, dsf, wsd): they set `out` to their folder first."""
import struct
import sys
from pathlib import Path

import numpy as np

out = None  # the folder the writers write into


def chunk(cid, body, pad=True):
    data = cid + struct.pack('>Q', len(body)) + body
    if pad and len(body) % 2:
        data += b'\0'
    return data


def channel_bytes(channels, count, seed):
    return np.random.default_rng(seed).integers(0, 256, size=(channels, count), dtype=np.uint8)


def text_chunk(cid, text):
    body = struct.pack('>I', len(text)) + text
    if len(text) % 2:
        body += b'\0'
    return chunk(cid, body)


def mark(h, m, s, samples, offset, mtype, text=b''):
    body = struct.pack('>HBBIiHHHI', h, m, s, samples, offset, mtype, 0, 0, len(text)) + text
    if len(text) % 2:
        body += b'\0'
    return chunk(b'MARK', body)


def comment(year, month, day, hour, minute, ctype, ref, text):
    body = struct.pack('>HBBBBHHI', year, month, day, hour, minute, ctype, ref, len(text)) + text
    if len(text) % 2:
        body += b'\0'
    return body


def dsdiff(name, rate=2822400, channels=2, frames_bytes=3000, seed=1, compression=b'DSD ', form=b'FRM8',
           diin=None, comt=None, extra_before_sound=b'', sound_pad=True, cut=None):
    data = channel_bytes(channels, frames_bytes, seed)
    ids = [b'SLFT', b'SRGT'] if channels == 2 else [b'C%03d' % i for i in range(channels)]
    prop = b'SND ' + chunk(b'FS  ', struct.pack('>I', rate))
    prop += chunk(b'CHNL', struct.pack('>H', channels) + b''.join(ids))
    prop += chunk(b'CMPR', compression + bytes([14]) + b'not compressed')
    body = b'DSD ' + chunk(b'FVER', bytes([1, 5, 0, 0])) + chunk(b'PROP', prop) + extra_before_sound
    body += chunk(b'DSD ', data.T.tobytes(), pad=sound_pad)
    if comt is not None:
        body += chunk(b'COMT', struct.pack('>H', len(comt)) + b''.join(comt))
    if diin is not None:
        body += chunk(b'DIIN', b''.join(diin))
    blob = form + struct.pack('>Q', len(body)) + body
    if cut is not None:
        blob = blob[:cut]
    (out / name).write_bytes(blob)
    (out / (name + '.planar')).write_bytes(data.tobytes())
    return len(blob)


def dsf(name, rate=2822400, channels=2, frames_bytes=4096 * 2, seed=19):
    """A DSF file: the "DSD ", "fmt " and "data" chunks, the sound in blocks of 4096 bytes per
    channel (the last block group filled up with silence, 0x69), no metadata (a tagger adds it)."""
    data = channel_bytes(channels, frames_bytes, seed)
    block = 4096
    groups = (frames_bytes + block - 1) // block
    padded = np.full((channels, groups * block), 0x69, dtype=np.uint8)
    padded[:, :frames_bytes] = data
    sound = b''.join(padded[c, g * block:(g + 1) * block].tobytes() for g in range(groups) for c in range(channels))
    fmt = struct.pack('<IIIIIIQII', 1, 0, 2 if channels == 2 else 1, channels, rate, 1, frames_bytes * 8, block, 0)
    body = b'fmt ' + struct.pack('<Q', 12 + len(fmt)) + fmt + b'data' + struct.pack('<Q', 12 + len(sound)) + sound
    total = 28 + len(body)
    blob = b'DSD ' + struct.pack('<QQQ', 28, total, 0) + body
    (out / name).write_bytes(blob)
    (out / (name + '.planar')).write_bytes(data.tobytes())
    return len(blob)


def wsd(name, rate=2822400, channels=2, frames_bytes=2000, seed=10, ident=b'1bit', texts=None, size_extra=0,
        cut=None):
    data = channel_bytes(channels, frames_bytes, seed)
    audio = data.T.tobytes()
    size = 2048 + len(audio) + size_extra
    head = ident + bytes(4) + bytes([0x10, 0, 0, 0]) + struct.pack('>IIII', size & 0xFFFFFFFF, size >> 32, 128, 2048)
    head += bytes(4)
    spec = bytes([0, 0, 0, 0]) + struct.pack('>I', rate) + bytes(4) + bytes([channels, 0, 0, 0])
    spec += bytes([0x44, 0, 0, 0]) + bytes(12) + bytes(8) + bytes(56)
    text = bytearray(b' ' * 1920)
    for offset, width, value in (texts or []):
        text[offset:offset + len(value[:width])] = value[:width]
    blob = head + spec + bytes(text) + audio
    if cut is not None:
        blob = blob[:cut]
    (out / name).write_bytes(blob)
    (out / (name + '.planar')).write_bytes(data.tobytes())


def main():
    global out
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)

    # A full file: title with a Latin-1 byte, artist, markers of every type, a comment with a date and
    # the making program, and an odd-sized unknown chunk padded before the sound data.
    rate = 2822400
    dsdiff('full.dff', diin=[
        text_chunk(b'DITI', 'Caf\u00e9 Noir'.encode('latin-1')),
        text_chunk(b'DIAR', b'The Band'),
        mark(0, 0, 0, 800, 0, 0),        # track start at 800 samples
        mark(0, 0, 0, 1600, 0, 1),       # track stop: not listed
        mark(0, 0, 0, 2400, 0, 2),       # program start: not listed
        mark(0, 0, 0, 4000, -800, 4),    # index at 3200 (negative offset)
        mark(0, 0, 0, 24000, 0, 4),      # index at 24000: exactly at the end, not listed
    ], comt=[
        comment(2024, 5, 17, 13, 45, 0, 0, b'first note'),
        comment(2023, 1, 2, 3, 4, 3, 2, b'Studio Recorder 2.1'),
    ], extra_before_sound=chunk(b'ABCD', b'xyz'))
    dsdiff('rate5644800.dff', rate=5644800, seed=2)
    dsdiff('rate11289600.dff', rate=2822400 * 4, seed=3)
    dsdiff('three.dff', channels=3, seed=4)
    dsdiff('dst.dff', compression=b'DST ', seed=5)
    dsdiff('form.dff', form=b'FORM', seed=6)
    dsdiff('mono.dff', channels=1, frames_bytes=1001, seed=7, comt=[
        comment(0, 0, 0, 0, 0, 3, 2, b'No Date Tool'), comment(2020, 2, 3, 4, 5, 0, 0, b'later')])
    # Odd sound length without its pad byte, followed by a comment chunk: still found.
    dsdiff('nopad.dff', channels=1, frames_bytes=1001, seed=8, sound_pad=False,
           comt=[comment(2021, 6, 0, 0, 0, 3, 2, b'Unpadded')])
    # Cut inside the sound data: 1000 frames of 3000 are there.
    dsdiff('cut.dff', seed=9, cut=130 + 2 * 1000)


    wsd('full.wsd', texts=[(0, 128, 'Ni\u00f1o'.encode('latin-1')), (384, 128, b'Player'), (512, 128, b'Album One'),
                           (640, 32, b'Jazz'), (672, 32, b'20190704213005'), (704, 32, b'Tokyo'),
                           (736, 512, b'WSD Maker 3')])
    wsd('rate5644800.wsd', rate=5644800, seed=11)
    wsd('rate11289600.wsd', rate=11289600, seed=12)
    wsd('rate1411200.wsd', rate=1411200, seed=13)
    wsd('three.wsd', channels=3, seed=14)
    wsd('noid.wsd', ident=b'2bit', seed=15)
    wsd('mono.wsd', channels=1, frames_bytes=999, seed=16)
    # The header claims far more data than the file holds.
    wsd('long.wsd', seed=17, size_extra=1 << 40)
    wsd('cut.wsd', seed=18, cut=2048 + 2 * 700 + 1)


if __name__ == '__main__':
    main()
