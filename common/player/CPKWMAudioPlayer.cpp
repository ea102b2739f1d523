/*
 * Wraps an opened Windows Media reader as a player. The factory opens the reader first and builds
 * a player only around an open one, so the forwarding calls use it without a null check. Position,
 * length, seek and text requests go straight to that reader, and readFrames pulls decoded frames
 * from it.
 */
#include "common/player/CPKWMAudioPlayer.h"

#include "common/audio/CPKWMAudioReader.h"

std::unique_ptr<CPKWMAudioPlayer> CPKWMAudioPlayer::create (const juce::String& path, double sampleRate)
{
    auto reader = CPKWMAudioReader::create (path, sampleRate);
    if (reader == nullptr || ! reader->isOpen())
        return nullptr;
    return std::unique_ptr<CPKWMAudioPlayer> (new CPKWMAudioPlayer (path, sampleRate, std::move (reader)));
}

CPKWMAudioPlayer::CPKWMAudioPlayer (const juce::String& path, double sampleRate, std::unique_ptr<CPKWMAudioReader> r)
    : CPKAudioPlayer (path, sampleRate), reader (std::move (r))
{
}

CPKWMAudioPlayer::~CPKWMAudioPlayer()
{
    // The reader member is destroyed right after this body and before the base class, so reading
    // has to end here, while the reader still exists.
    stopReading();
}

double CPKWMAudioPlayer::getPositionSeconds() { return reader->getPositionSeconds(); }

double CPKWMAudioPlayer::seekSeconds (double seconds)
{
    // The result is not the reader's: the read position in frames is divided by the rate, so 88200
    // at 44100 gives 2.0.
    reader->seekSeconds (seconds);
    const double rate = getSampleRate();
    return rate > 0.0 ? static_cast<double> (getReadPosition()) / rate : 0.0;
}

double CPKWMAudioPlayer::getLengthSeconds() { return reader->getLengthSeconds(); }
bool CPKWMAudioPlayer::isOpen() const { return reader != nullptr && reader->isOpen(); }
int CPKWMAudioPlayer::getPositionFrames() { return reader->getPositionFrames(); }
int CPKWMAudioPlayer::seekFrames (int frame) { return reader->seekFrames (frame); }
int CPKWMAudioPlayer::getLengthFrames() { return reader->getLengthFrames(); }
double CPKWMAudioPlayer::getBitRate() { return reader->getBitRate(); }
juce::String CPKWMAudioPlayer::getText (int attribute) { return reader->getText (attribute); }

int CPKWMAudioPlayer::readFrames (float** buffers, int frames)
{
    if (buffers == nullptr || frames <= 0)
        return 0;
    return reader->readFrames (buffers, frames);
}

double CPKWMAudioPlayer::mapTime (double value) { return reader->mapTime (value); }
