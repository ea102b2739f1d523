"""The WAV files of the device daemon's file port (x_session.FilePortDaemon) in the running-program
checks: silence to feed its input, its output read back, and the output as the daemon has written
it so far while it runs.
"""
import os
import wave

import numpy

RATE = 44100
# While it runs the daemon writes beside the output's name (a stereo 32-bit WAV whose header it
# completes as it ends).
_PART, _PART_HEADER, _PART_FRAME = ".part", 44, 8


def silence_file(path, seconds):
    """A stereo 16-bit WAV of `seconds` of silence: what the guitar plays when nothing is played."""
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"\0\0\0\0" * int(seconds * RATE))


def read_output(path):
    """The left channel of the daemon's completed output, as floats in -1 .. 1."""
    return read_stereo_output(path)[:, 0]


def read_stereo_output(path):
    """The daemon's completed output, frames by its first two channels, as floats in -1 .. 1."""
    with wave.open(path, "rb") as w:
        width, channels, frames = w.getsampwidth(), w.getnchannels(), w.getnframes()
        data = numpy.frombuffer(w.readframes(frames), dtype={2: "<i2", 4: "<i4"}[width]).reshape(-1, channels)
    return data[:, :2].astype(numpy.float64) / float(2 ** (8 * width - 1))


def seconds_written(output):
    """How much sound the running daemon has written to `output` so far, in seconds of its own
    time line (0 before it wrote any): a daemon's clock that stalls on a loaded machine writes
    less than the wall clock passes."""
    try:
        size = os.path.getsize(output + _PART)
    except OSError:
        return 0.0
    return max(0, size - _PART_HEADER) // _PART_FRAME / RATE


def frames_sounding(output):
    """How many frames the running daemon has written to `output` so far that are not digital zero
    on both channels: what has been heard of a song, whatever pauses a loaded machine put between."""
    try:
        with open(output + _PART, "rb") as f:
            f.seek(_PART_HEADER)
            raw = f.read()
    except OSError:
        return 0
    frames = numpy.frombuffer(raw[:len(raw) // _PART_FRAME * _PART_FRAME], dtype="<i4").reshape(-1, 2)
    return int(numpy.count_nonzero(numpy.any(frames != 0, axis=1)))


def sound_path_faults(log_text):
    """What the daemon's log says its sound path lost on its own (periods dropped, underruns, frames
    skipped): a run with any says nothing sample for sample of the program's sound."""
    import re
    found = {}
    for name in ("droppedPeriods", "underruns", "skippedFrames"):
        counts = [int(n) for n in re.findall(r"\b%s=(\d+)" % name, log_text)]
        if counts and max(counts) > 0:
            found[name] = max(counts)
    return found


def heard_tone(samples):
    """How long the output is not silent (from the first sound to the last, in seconds) and the
    strongest frequency in that stretch."""
    loud = numpy.flatnonzero(numpy.abs(samples) > 0.01)
    if len(loud) == 0:
        return 0.0, None
    part = samples[loud[0]:loud[-1] + 1]
    spectrum = numpy.abs(numpy.fft.rfft(part * numpy.hanning(len(part))))
    return len(part) / RATE, float(numpy.argmax(spectrum)) * RATE / len(part)
