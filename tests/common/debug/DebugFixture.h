#pragma once

#include "tests/common/gui/GuiShellFixture.h"

#include "common/debug/CPKDebugPane.h"
#include "common/debug/CPKDebugWindow.h"

#include <gtest/gtest.h>

// The shell's singletons with the GUI manager's clock stopped; the shared window goes at the end.
struct DebugFixture : GuiShellFixture
{
    CPKGuiManager* guiManager = nullptr;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        guiManager = startGui();
    }
    void TearDown() override
    {
        CPKDebugWindow::destroyShared();
        CPKDebugWindow::closeRequest() = {};
        GuiShellFixture::TearDown();
    }

    static juce::XmlElement* debugElement()
    {
        auto* section = CPKPreferences::instance()->getSectionElement ("Debug", false);
        return section != nullptr ? section->getChildByName ("DebugWindow") : nullptr;
    }
    // The children of `parent` in their order, with their names.
    static std::vector<juce::Component*> childrenOf (juce::Component& parent)
    {
        std::vector<juce::Component*> out;
        for (auto* c : parent.getChildren())
            out.push_back (c);
        return out;
    }
    static juce::Component* named (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                return c;
        return nullptr;
    }
};
