#pragma once

#include "common/panes/iteminfo/CPKItemInfoBase.h"

#include <memory>

class CPKImageComponent;
class CPKLabel;
class CPKTextEditor;
class CPKToggleButton;

// The information page of a song: title with duration, where its file lies, and its tags, which
// are written into the library item (never into the audio file).
class CPKGetInfoSongInfoPane : public juce::Component,
                               public ItemDataDisplayBase,
                               public juce::TextEditor::Listener,
                               public juce::Button::Listener
{
public:
    CPKGetInfoSongInfoPane (CPKLibData* item, int isCurrentProgram, int mode);
    ~CPKGetInfoSongInfoPane() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    void applyChanges() override;
    void showItem() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override {}

    // The 13 editors: name, artist, guitarist, year, track, total tracks, album, disc, total discs,
    // BPM, composer, comment, genre.
    std::vector<juce::TextEditor*> getEditors() const;
    juce::ToggleButton* getCompilationToggle() const noexcept;
    juce::Label* getTitleLabel() const noexcept;
    juce::Label* getLocationLabel() const noexcept;
    CPKImageComponent* getIcon() const noexcept { return icon.get(); }

private:
    void setUpChildren();

    std::unique_ptr<CPKLabel> title, yearCaption;
    std::unique_ptr<CPKTextEditor> guitaristEditor;
    std::unique_ptr<CPKLabel> guitaristCaption, nameCaption;
    std::unique_ptr<CPKTextEditor> nameEditor;
    std::unique_ptr<CPKLabel> artistCaption;
    std::unique_ptr<CPKTextEditor> artistEditor, yearEditor;
    std::unique_ptr<CPKLabel> trackCaption;
    std::unique_ptr<CPKTextEditor> trackEditor, totalTracksEditor;
    std::unique_ptr<CPKLabel> trackSeparator, albumCaption;
    std::unique_ptr<CPKTextEditor> albumEditor;
    std::unique_ptr<CPKLabel> discCaption;
    std::unique_ptr<CPKTextEditor> discEditor, totalDiscsEditor;
    std::unique_ptr<CPKLabel> discSeparator, bpmCaption;
    std::unique_ptr<CPKTextEditor> bpmEditor;
    std::unique_ptr<CPKLabel> composerCaption;
    std::unique_ptr<CPKTextEditor> composerEditor;
    std::unique_ptr<CPKLabel> commentCaption;
    std::unique_ptr<juce::TextEditor> commentEditor;
    std::unique_ptr<CPKLabel> genreCaption;
    std::unique_ptr<CPKToggleButton> compilationToggle;
    std::unique_ptr<CPKTextEditor> genreEditor;
    std::unique_ptr<CPKLabel> location;
    std::unique_ptr<CPKImageComponent> icon;
};
