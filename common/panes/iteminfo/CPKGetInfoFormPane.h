#pragma once

#include "common/panes/iteminfo/CPKItemInfoBase.h"

#include <memory>
#include <type_traits>
#include <vector>

class CPKImageComponent;
class CPKLabel;
class CPKTextEditor;
class CPKToggleButton;

// The form the song and program information pages share: icon, title, the song tags' captions and
// editors (the song name only on program pages) and the compilation switch, their fonts and input
// rules, and their places: the name across the page, year, track, disc and BPM down the right, the
// page's own order of tags down the left over the comment, the genre at the foot. The pages make
// the children in their own order and add their own lines under the title.
class CPKGetInfoFormPane : public juce::Component,
                           public ItemDataDisplayBase,
                           public juce::TextEditor::Listener,
                           public juce::Button::Listener
{
public:
    ~CPKGetInfoFormPane() override;

    void paint (juce::Graphics&) override {}

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override {}

    // The editors in the order the set-up visits them (tests, the window's keyboard walk): name,
    // song (program pages), artist, guitarist, year, track, total tracks, album, disc, total discs,
    // BPM, composer, comment, genre.
    std::vector<juce::TextEditor*> getEditors() const;
    juce::ToggleButton* getCompilationToggle() const noexcept;
    juce::Label* getTitleLabel() const noexcept;
    CPKImageComponent* getIcon() const noexcept { return icon.get(); }

protected:
    CPKGetInfoFormPane (const juce::String& componentName, CPKLibData* item, int isCurrentProgram, int mode);

    template <typename T, typename... Args>
    T& addFormChild (std::unique_ptr<T>& slot, Args&&... args)
    {
        slot = std::make_unique<T> (std::forward<Args> (args)...);
        addAndMakeVisible (*slot);
        return *slot;
    }
    // A caption or line of text: white, not editable.
    static void dressLabel (juce::Label& label, juce::Justification justification = juce::Justification::centredLeft);
    void makeLabel (std::unique_ptr<CPKLabel>& slot, const juce::String& name, const juce::String& initialText,
                    juce::Justification justification = juce::Justification::centredLeft);
    // The "/" between a number and its total; `plain` draws it with a plain label.
    void makeSeparator (std::unique_ptr<juce::Label>& slot, bool plain);
    // An editor of the slot's type, or of `Made` where the slot holds a base of it.
    template <typename Made = void, typename Editor>
    void makeEditor (std::unique_ptr<Editor>& slot, const char* name, bool multiLine = false)
    {
        slot = std::make_unique<std::conditional_t<std::is_void_v<Made>, Editor, Made>> (name, (juce::juce_wchar) 0);
        addAndMakeVisible (*slot);
        setUpFormEditor (*slot, multiLine);
    }
    void makeCompilationToggle();
    // The tag controls as the item's attributes reach them.
    void collectTags();

    // Fonts, texts of the captions, input rules, listeners and the type's icon; `online` gives the
    // editors the read-only look.
    void setUpForm (bool online);
    // The places of the form; `leftColumn` from the top under the name, each caption over its editor.
    void layOutForm (std::initializer_list<std::pair<juce::Label*, juce::TextEditor*>> leftColumn);

    std::unique_ptr<CPKImageComponent> icon;
    std::unique_ptr<CPKLabel> title;
    std::unique_ptr<CPKLabel> nameCaption, songCaption, yearCaption, artistCaption, trackCaption, albumCaption, discCaption,
        guitaristCaption, bpmCaption, composerCaption, commentCaption, genreCaption;
    std::unique_ptr<CPKTextEditor> nameEditor, songEditor, yearEditor, artistEditor, trackEditor, totalTracksEditor, albumEditor,
        discEditor, totalDiscsEditor, guitaristEditor, bpmEditor, composerEditor, genreEditor;
    std::unique_ptr<juce::TextEditor> commentEditor;
    std::unique_ptr<juce::Label> trackSeparator, discSeparator;
    std::unique_ptr<CPKToggleButton> compilationToggle;

private:
    static void setUpFormEditor (juce::TextEditor& editor, bool multiLine);
};
