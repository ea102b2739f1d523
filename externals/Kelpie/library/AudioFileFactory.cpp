/*
 * Turns a path into an opened reader, or a type word and a path into a writer whose file is
 * created. Two constant tables drive this: the reader rows pair extensions with an open function
 * and are walked from top to bottom, and the writer rows pair type words with a maker and an
 * extension. When no reader row opens the file, its first bytes and then the general media reader
 * decide. Nothing is remembered between calls, and each object handed out belongs to the caller.
 */
#include "externals/Kelpie/library/AudioFileFactory.h"

#include "externals/Kelpie/library/CAifcSowtFileRead.h"
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CBwfFileRead.h"
#include "externals/Kelpie/library/CBwfFileWrite.h"
#include "externals/Kelpie/library/CDsdiffFileRead.h"
#include "externals/Kelpie/library/CDsdiffFileWrite.h"
#include "externals/Kelpie/library/CDsfFileRead.h"
#include "externals/Kelpie/library/CDsfFileWrite.h"
#include "externals/Kelpie/library/CMediaFileRead.h"
#include "externals/Kelpie/library/CQuickTimeFileRead.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "externals/Kelpie/library/CWindowsMediaFileRead.h"
#include "externals/Kelpie/library/CWsdFileRead.h"
#include "externals/Kelpie/library/CWsdFileWrite.h"
#include "externals/Kelpie/library/util/PathUtil.h"

#include <cstring>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace
{
template <typename Reader>
CAudioFileReadBase* openAs (const wchar_t* path)
{
    auto reader = std::make_unique<Reader>();
    // A reader whose open gives anything but 0 is deleted here by the unique_ptr, so callers get
    // an opened reader or null and never one half set up.
    return reader->open (path) == 0 ? reader.release() : nullptr;
}

std::wstring lowerExtension (const wchar_t* path)
{
    // An extension is part of the path, so the path's length plus one for the terminator is enough
    // room for it.
    std::vector<wchar_t> buffer (std::wcslen (path) + 1);
    kelpie::getFileExtension (path, buffer.data());
    std::wstring ext (buffer.data());
    // The rows list lower-case extensions and rowTakes compares exactly, so "WAV" must become
    // "wav" before the table is searched.
    for (auto& ch : ext)
        ch = static_cast<wchar_t> (std::towlower (static_cast<wint_t> (ch)));
    return ext;
}

struct ReaderRow
{
    CAudioFileReadBase* (*open) (const wchar_t*);
    // Slots a row does not fill are null through aggregate initialisation, and rowTakes skips
    // them. A row can hold six extensions.
    const wchar_t* extensions[6];
    bool needsQuickTime;
};

// In the order they are tried; an empty extension is in every list.
const ReaderRow readerRows[] = {
    {openAs<CBwfFileRead>, {L"wav", L"bwf"}, false},
    {openAs<CWavFileRead>, {L"wav"}, false},
    {openAs<CAiffFileRead>, {L"aif", L"aiff"}, false},
    {openAs<CAifcSowtFileRead>, {L"aif", L"aiff"}, false},
    {openAs<CDsfFileRead>, {L"dsf"}, false},
    {openAs<CWsdFileRead>, {L"wsd"}, false},
    {openAs<CDsdiffFileRead>, {L"dff"}, false},
    {openWindowsMediaFileRead, {L"mp3", L"wma", L"wmv"}, false},
    {openQuickTimeFileRead, {L"mp3", L"m4a", L"mp4", L"aac"}, true},
};

bool rowTakes (const ReaderRow& row, const std::wstring& ext)
{
    if (ext.empty())
        return true;
    for (const wchar_t* e : row.extensions)
        if (e != nullptr && ext == e)
            return true;
    return false;
}

bool startsAsWavOrAiff (const wchar_t* path)
{
    CBinaryFile64 file (CBinaryFile64::Mode::read);
    uint8_t first[12] {};
    // The open is tested first, so a file that cannot be opened is not read. The array is passed
    // as a pointer and read finishes before isWavOrAiffHeader starts, so the check sees the filled
    // bytes whichever argument is evaluated first.
    return file.open (path) != -1 && CMediaFileReadBase::isWavOrAiffHeader (first, file.read (first, sizeof (first)));
}

struct WriterRow
{
    // Unused slots are null, as in the reader rows, and findWriterRow passes over them.
    const char* words[4];
    CAudioFileWriteBase* (*make)();
    const wchar_t* extension;
};

// Gives each writer class a plain function of one signature, which a table row can hold. The raw
// pointer it returns has to be taken over by the caller.
template <typename Writer>
CAudioFileWriteBase* makeWriter()
{
    return new Writer();
}

const WriterRow writerRows[] = {
    {{"BWF", "bwf"}, makeWriter<CBwfFileWrite>, L".wav"},
    {{"WAV", "wav", "WAVE", "wave"}, makeWriter<CWavFileWrite>, L".wav"},
    {{"AIFF", "aiff", "AIF", "aif"}, makeWriter<CAiffFileWrite>, L".aif"},
    {{"DSDIFF", "dsdiff", "DFF", "dff"}, makeWriter<CDsdiffFileWrite>, L".dff"},
    {{"DSF", "dsf"}, makeWriter<CDsfFileWrite>, L".dsf"},
    {{"WSD", "wsd"}, makeWriter<CWsdFileWrite>, L".wsd"},
};

// Compares case-sensitively, so "wave" finds the WAV row but "Wave" finds none. The row returned
// lies in the constant table and stays valid.
const WriterRow* findWriterRow (const char* type)
{
    if (type == nullptr)
        return nullptr;
    for (const auto& row : writerRows)
        for (const char* w : row.words)
            if (w != nullptr && std::strcmp (w, type) == 0)
                return &row;
    return nullptr;
}
} // namespace

// The media readers' rows: compressed and other containers decode through the platform's FFmpeg layer.
CAudioFileReadBase* openWindowsMediaFileRead (const wchar_t* path)
{
    return openAs<CWindowsMediaFileRead> (path);
}

CAudioFileReadBase* openQuickTimeFileRead (const wchar_t* path)
{
    return openAs<CQuickTimeFileRead> (path);
}

CAudioFileReadBase* openMediaFileRead (const wchar_t* path)
{
    return openAs<CMediaFileRead> (path);
}

bool isQuickTimeAvailable()
{
    // The decoder behind the QuickTime reader is linked in, so it is always there.
    return true;
}

int16_t initializeQuickTime()
{
    return isQuickTimeAvailable() ? 0 : -1;
}

CAudioFileReadBase* createAudioFileReader (const wchar_t* path)
{
    if (path == nullptr)
        return nullptr;
    const std::wstring ext = lowerExtension (path);
    for (const auto& row : readerRows)
    {
        if (! rowTakes (row, ext) || (row.needsQuickTime && ! isQuickTimeAvailable()))
            continue;
        // A refusal moves on to the next row instead of ending the search. An AIFC file named
        // .aif, for example, fails in CAiffFileRead, which wants the form type AIFF, and is then
        // tried by CAifcSowtFileRead.
        if (auto* reader = row.open (path))
            return reader;
    }
    // A WAV or AIFF file under a name its rows do not take is still one of ours; what they refuse, and
    // anything else, is left to what only the general media reader decodes (FLAC, Ogg, Opus, WAV and
    // AIFF encodings the PCM readers refuse).
    if (startsAsWavOrAiff (path))
        for (auto* open : { openAs<CBwfFileRead>, openAs<CWavFileRead>, openAs<CAiffFileRead>, openAs<CAifcSowtFileRead> })
            if (auto* reader = open (path))
                return reader;
    return openMediaFileRead (path);
}

CAudioFileWriteBase* createAudioFileWriter (const wchar_t* path, const char* type)
{
    // The word is looked up before a writer is made, so an unknown type leaves no file behind.
    const WriterRow* row = findWriterRow (type);
    if (row == nullptr || path == nullptr)
        return nullptr;
    std::unique_ptr<CAudioFileWriteBase> writer (row->make());
    if (writer->create (path) != 0)
    {
        // Nothing was created, so there is nothing to finish.
        return nullptr;
    }
    return writer.release();
}

void getFileExtensionForType (const char* type, wchar_t* buffer)
{
    if (buffer == nullptr)
        return;
    const WriterRow* row = findWriterRow (type);
    // The longest result is four characters and a terminator. An unknown or null type still writes
    // an empty string, so the buffer is terminated either way.
    std::wcscpy (buffer, row != nullptr ? row->extension : L"");
}

CAudioPlayerInput* openAudioInput (const wchar_t* path)
{
    if (path == nullptr)
        return nullptr;
    // The extension plays no part here. The AIFC reader is not in the list, so an AIFC file that
    // the first two openers refuse is refused by CAiffFileRead too and goes on to
    // openMediaFileRead.
    for (auto* open : {openWindowsMediaFileRead, openQuickTimeFileRead, openAs<CWavFileRead>, openAs<CAiffFileRead>,
                       openMediaFileRead})
        if (CAudioFileReadBase* reader = open (path))
            return reader;
    return nullptr;
}
