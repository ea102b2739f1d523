/*
 * Fills the metadata fields of an open file from sources outside its own container: the file time,
 * an ID3v2 tag or an ID3v1 block. The tag methods write only to empty fields, so the source that
 * is asked first wins, and ID3v2 has to run before ID3v1 to take precedence. Both find the file
 * through getFilePath and return without a change when there is no tag to read.
 */
#include "externals/Kelpie/library/CAudioFileReadBase.h"

#include "externals/Kelpie/library/CID3v1FileRead.h"
#include "externals/Kelpie/library/CID3v2Read.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/ID3v2ReaderFactory.h"

int CAudioFileReadBase::setDateFromFileTime()
{
    // Room for ten date and eight time characters plus the terminator. Both fields are
    // overwritten, whatever they held and whatever getFileTime answers.
    char date[11];
    char time[9];
    const int ok = getFileTime (date, time);
    metaData.getField (CAudioMetaData::date)->setNarrow (date, -1, false);
    metaData.getField (CAudioMetaData::time)->setNarrow (time, -1, false);
    return ok;
}

void CAudioFileReadBase::fillFromID3v2Tag()
{
    auto tag = createID3v2Reader (getFilePath(), 0);
    if (tag == nullptr)
        return;
    // Pairs each field with its getter; the lambdas capture nothing and so convert to plain
    // function pointers.
    const struct
    {
        unsigned field;
        int (*get) (CID3v2Read&, wchar_t*, int);
    } items[] = {
        {CAudioMetaData::album, [] (CID3v2Read& t, wchar_t* b, int c) { return t.getAlbum (b, c); }},
        {CAudioMetaData::artist, [] (CID3v2Read& t, wchar_t* b, int c) { return t.getArtist (b, c); }},
        {CAudioMetaData::title, [] (CID3v2Read& t, wchar_t* b, int c) { return t.getTitle (b, c); }},
        {CAudioMetaData::genre, [] (CID3v2Read& t, wchar_t* b, int c) { return t.getGenre (b, c); }},
        {CAudioMetaData::date, [] (CID3v2Read& t, wchar_t* b, int c) { return t.getDate (b, c); }},
        {CAudioMetaData::time, [] (CID3v2Read& t, wchar_t* b, int c) { return t.getTime (b, c); }},
        {CAudioMetaData::software, [] (CID3v2Read& t, wchar_t* b, int c) { return t.getEncoder (b, c); }},
    };
    for (const auto& item : items)
    {
        CMultiString* field = metaData.getField (item.field);
        // The getter writes straight into the field's own wide buffer, with the buffer size as its
        // limit.
        if (field->getWideLength() == 0)
            item.get (*tag, field->clearWide(), static_cast<int> (field->getWideSize()));
    }
    // A tag without a date answers the blank pattern; left in place it would keep the ID3v1 year out.
    for (const unsigned index : {CAudioMetaData::date, CAudioMetaData::time})
    {
        CMultiString* field = metaData.getField (index);
        const wchar_t* text = field->getWide();
        bool digit = false;
        for (const wchar_t* c = text; *c != 0; ++c)
            digit = digit || (*c >= L'0' && *c <= L'9');
        // Applies to text that was there before the tag as well: a date of "2004" stays, while one
        // without a digit is emptied so that the ID3v1 pass sees length 0.
        if (! digit)
            field->clear();
    }
}

void CAudioFileReadBase::fillFromID3v1Tag()
{
    CID3v1FileRead block;
    if (block.open (getFilePath()) != 0)
        return;
    const struct
    {
        unsigned field;
        size_t (CID3v1::*get) (char*, size_t) const noexcept;
    } items[] = {{CAudioMetaData::album, &CID3v1::getAlbum},
                 {CAudioMetaData::artist, &CID3v1::getArtist},
                 {CAudioMetaData::title, &CID3v1::getTitle},
                 {CAudioMetaData::genre, &CID3v1::getGenre},
                 {CAudioMetaData::date, &CID3v1::getDate}};
    for (const auto& item : items)
    {
        CMultiString* field = metaData.getField (item.field);
        // Works on the narrow text, as the ID3v1 getters deliver char; time and software have no
        // entry in this table.
        if (field->getNarrowLength() == 0)
            (block.*item.get) (field->clearNarrow(), field->getNarrowSize());
    }
}
