#pragma once

#include "common/panes/iteminfo/CPKGetInfoFormPane.h"

// The information page of a song: title with duration, where its file lies, and its tags, which
// are written into the library item (never into the audio file).
class CPKGetInfoSongInfoPane : public CPKGetInfoFormPane
{
public:
    CPKGetInfoSongInfoPane (CPKLibData* item, int isCurrentProgram, int mode);
    ~CPKGetInfoSongInfoPane() override;

    void resized() override;

    void applyChanges() override;
    void showItem() override;

    juce::Label* getLocationLabel() const noexcept;

private:
    void setUpChildren();

    std::unique_ptr<CPKLabel> location;
};
