#pragma once

#include "common/library/CPKItemData.h"
#include "common/library/CPKProgramState.h"

// A guitar-program item (Type "Effect" or "EffectEx"). Its payload (routing, the nine module
// elements, level and pedal assignments) is read once into currentState; edits are detected
// against referenceState and referenceInfo, and savedState/savedInfo are what the effect engine
// reverts to.
class CPKFXData : public CPKItemData
{
public:
    explicit CPKFXData (const juce::XmlElement* source);
    explicit CPKFXData (std::unique_ptr<juce::XmlElement> element);
    ~CPKFXData() override = default;

    // Reads the payload into currentState and copies it into referenceState, the first time only.
    bool parseProgramFromXml();
    // Writes currentState into the payload; nothing before the first parse.
    void writeProgramToXml();
    bool hasSameStateAsSaved() const;
    bool hasSameInfoAsSaved() const;
    bool isUnchanged() const { return hasSameStateAsSaved() && hasSameInfoAsSaved(); }
    void setProgramState (CPKProgramState state, juce::XmlElement info);
    void copyInfoFrom (const juce::XmlElement* info);
    void setSavedProgramState (CPKProgramState state, juce::XmlElement info);
    // 0 "Effect", 1 "EffectEx", anything else the empty Type.
    void setProgramKind (int kind);
    bool discardParsedProgram();
    void resetProgramState();

    // The module element tags by slot.
    static constexpr const char* moduleTags[CPKProgramState::numModules] = {
        "Tuner", "Pedal1", "Pedal2", "Amp", "Cabinet", "NoiseReduction", "Modulation", "Delay", "Reverb"
    };
    // The 17 descriptive attributes, in their fixed order.
    static constexpr const char* infoAttributes[17] = {
        "Name", "SongName", "Guitarist", "Artist", "Album", "Genre", "Composer", "Category", "Comment",
        "Description", "Compilation", "DiscNumber", "TotalDiscs", "TrackNumber", "TotalTracks", "Year", "BPM"
    };

    CPKProgramState currentState;
    CPKProgramState referenceState;
    CPKProgramState savedState;
    juce::XmlElement referenceInfo;
    juce::XmlElement savedInfo;
    bool isSaved = false;
    bool isEdited = false;
    bool isParsed = false;
};
