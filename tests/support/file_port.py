"""The WAV files of the device daemon's file port (x_session.FilePortDaemon) in the running-program
checks: silence to feed its input, and its output read back.
"""
import wave

import numpy

RATE = 44100


def silence_file(path, seconds):
    """A stereo 16-bit WAV of `seconds` of silence: what the guitar plays when nothing is played."""
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"\0\0\0\0" * int(seconds * RATE))


def read_output(path):
    """The left channel of the daemon's completed output, as floats in -1 .. 1."""
    with wave.open(path, "rb") as w:
        width, channels, frames = w.getsampwidth(), w.getnchannels(), w.getnframes()
        data = numpy.frombuffer(w.readframes(frames), dtype={2: "<i2", 4: "<i4"}[width]).reshape(-1, channels)
    return data[:, 0].astype(numpy.float64) / float(2 ** (8 * width - 1))


def heard_tone(samples):
    """How long the output is not silent (from the first sound to the last, in seconds) and the
    strongest frequency in that stretch."""
    loud = numpy.flatnonzero(numpy.abs(samples) > 0.01)
    if len(loud) == 0:
        return 0.0, None
    part = samples[loud[0]:loud[-1] + 1]
    spectrum = numpy.abs(numpy.fft.rfft(part * numpy.hanning(len(part))))
    return len(part) / RATE, float(numpy.argmax(spectrum)) * RATE / len(part)
