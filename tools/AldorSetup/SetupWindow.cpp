/*
 * Shows the setup window in one of its three forms and runs the chosen installers one after
 * another. command() receives button, check box and selection events by control id and starts a
 * run; runStep picks the item at `position`, saves the resume state and starts it, and
 * watchProgram polls until it may move on. Timers and message callbacks carry the run from step to
 * step, so no step waits in a loop. endRun and showFinish bring the window to its closing state,
 * and begin picks up a run after a restart. `position`, `failures`, `running` and `finished` are
 * the state these steps share.
 */
#include "tools/AldorSetup/SetupWindow.h"

#include "common/widgets/CPKFontManager.h"
#include "platform/Processes.h"
#include "tools/AldorSetup/SetupTexts.h"

#include <unistd.h>

namespace plektra::tools::aldorsetup
{
namespace
{
const juce::Colour buttonFace (0xfff0f0f0);
// The font manager's index of the setup's language: only Japanese has a face of its own.
int faceLanguage (bool japaneseText) { return japaneseText ? CPKFontManager::japanese : CPKFontManager::other; }

juce::Font faceFont (bool japaneseText, float height, bool bold)
{
    // From the font files themselves: looked up by family name, the toolkit finds no CJK face.
    return CPKFontManager::fontForLanguage (faceLanguage (japaneseText), height, bold);
}

bool endsWithIgnoringCase (const std::string& text, const std::string& end)
{
    return juce::String (text).endsWithIgnoreCase (juce::String (end));
}

// access() with X_OK also succeeds for a folder that may be entered, so the path must be a file as
// well.
bool isProgramFile (const std::string& path)
{
    return ::access (path.c_str(), X_OK) == 0 && juce::File (juce::String (path)).existsAsFile();
}
} // namespace

bool isDebianPackage (const std::string& path)
{
    return endsWithIgnoringCase (path, ".deb");
}

// For "/media/disc/a.deb" without root but with an agent this gives pkexec apt-get install -y
// /media/disc/a.deb, run in /media/disc. Any other installer is run directly, with the item's
// option split into its arguments; for a package file the option is not used.
Command installerCommand (const PackageItem& item, const Rights& rights)
{
    Command c;
    if (isDebianPackage (item.installer))
    {
        // apt-get takes a package file only by a path it can tell from a package name, and a path
        // that begins with "/" or "./" is never read as one of its options.
        auto path = item.installer;
        if (path.empty() || path[0] != '/')
            path = "./" + path;
        std::vector<std::string> apt { "apt-get", "install", "-y", path };
        // As root apt-get is the program itself, so it is dropped from the argument list; behind
        // pkexec or sudo it is their first argument and stays.
        if (rights.root)
            c.program = "apt-get", c.arguments.assign (apt.begin() + 1, apt.end());
        else
        {
            c.program = rights.polkitAgent ? "pkexec" : "sudo";
            c.arguments = apt;
        }
    }
    else
    {
        c.program = item.installer;
        c.arguments = splitArguments (item.option);
    }
    const auto slash = item.installer.rfind ('/');
    if (slash != std::string::npos && slash > 0)
        c.workingFolder = juce::File (juce::String (item.installer.substr (0, slash)));
    return c;
}

// The callback holds its own share of the record, so the record outlives a pane that has already
// dropped it. A program that could not be started gives nullptr.
std::shared_ptr<StartedProgram> startWatched (const Command& c)
{
    namespace processes = platform::processes;
    auto program = std::make_shared<StartedProgram>();
    const auto r = processes::start (c.program, c.arguments, processes::Wait::no, c.workingFolder,
                                     [program] (std::optional<int> code, std::optional<int> sig) {
                                         // A missing code or signal is stored as 0, so success
                                         // means that both are 0. `ended` is set last because
                                         // watchProgram reads the two values once it sees the
                                         // flag.
                                         program->exitCode = code.value_or (0);
                                         program->signal = sig.value_or (0);
                                         program->ended = true;
                                     });
    return r.started ? program : nullptr;
}

Rights currentRights()
{
    Rights r;
    // The effective user counts, so a setup started through sudo is already root and calls apt-get
    // without a helper.
    r.root = ::geteuid() == 0;
    // An authentication agent of the desktop's own answers pkexec's question; without one pkexec
    // could only ask on a terminal there is none of.
    for (const auto& p : platform::processes::list())
    {
        const auto name = juce::String (p.argvName.empty() ? p.name : p.argvName).toLowerCase();
        if (name.contains ("polkit") || name.contains ("policykit") || name == "gnome-shell")
            r.polkitAgent = true;
    }
    return r;
}

juce::Image drawProgramIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto s = static_cast<float> (size);
    // A plectrum over a disc: the product's mark.
    g.setColour (juce::Colour (0xff2b5797));
    g.fillEllipse (s * 0.04f, s * 0.04f, s * 0.92f, s * 0.92f);
    juce::Path pick;
    pick.startNewSubPath (s * 0.5f, s * 0.86f);
    pick.cubicTo (s * 0.2f, s * 0.55f, s * 0.18f, s * 0.2f, s * 0.5f, s * 0.2f);
    pick.cubicTo (s * 0.82f, s * 0.2f, s * 0.8f, s * 0.55f, s * 0.5f, s * 0.86f);
    pick.closeSubPath();
    g.setColour (juce::Colour (0xfff2b134));
    g.fillPath (pick);
    return image;
}

SetupLook::SetupLook() : juce::LookAndFeel_V4 (getLightColourScheme())
{
    setColour (juce::Label::textColourId, juce::Colours::black);
    setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
}

// `japanese` is the look's own flag here, which hides the language constant of the same name.
// Without a face from the font manager the toolkit's choice stands.
juce::Typeface::Ptr SetupLook::getTypefaceForFont (const juce::Font& font)
{
    // Buttons and messages draw in the default face: the window's language picks which one.
    if (auto face = CPKFontManager::faceForLanguage (faceLanguage (japanese), font.isBold()))
        return face;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void SetupPane::Separator::paint (juce::Graphics& g)
{
    // An etched line: a dark one over a light one.
    g.setColour (juce::Colour (0xffa0a0a0));
    g.fillRect (0, 0, getWidth(), 1);
    g.setColour (juce::Colours::white);
    g.fillRect (0, 1, getWidth(), 1);
}

// The controls come first, then `listed` and the rows made from it, and the layout last, since it
// needs the row count and finds the controls among the children.
SetupPane::SetupPane (SetupInfo& setupInfo, Environment environment) : info (setupInfo), env (std::move (environment))
{
    const bool jp = servedLanguage (info.language) == japanese;
    const auto tpl = layout::templateFor (info.type, info.language);
    const auto templateFont = faceFont (tpl.japaneseFont, tpl.japaneseFont ? 14.0f : 13.0f, false);
    look.japanese = jp;
    setLookAndFeel (&look);
    programIcon = drawProgramIcon (64);
    stepTimer.fire = [this] { runStep(); };
    watchTimer.fire = [this] { watchProgram(); };
    resumeTimer.fire = [this] {
        env.message (text (Text::continueInstall, info.language), Icon::information, [this] { startRun(); });
    };

    // The id serves twice: as the component id by which the layout and control() find the button,
    // and as the number its click passes to command().
    auto button = [&] (juce::TextButton& b, int id, const juce::String& label) {
        b.setButtonText (label);
        b.setComponentID (juce::String (id));
        b.onClick = [this, id] { command (id); };
        addAndMakeVisible (b);
    };
    auto label = [&] (juce::Label& l, int id, const juce::String& s, bool visible) {
        l.setText (s, juce::dontSendNotification);
        l.setComponentID (juce::String (id));
        l.setFont (templateFont);
        l.setJustificationType (juce::Justification::topLeft);
        l.setBorderSize ({});
        l.setMinimumHorizontalScale (1.0f);
        addChildComponent (l);
        l.setVisible (visible);
    };
    const auto type = info.type;
    const auto lang = info.language;
    separator.setComponentID ("100");
    addAndMakeVisible (separator);
    label (label102, 102, juce::String::fromUTF8 (info.productLabel.c_str()), true);
    if (type == SetupType::discrete)
    {
        button (button2, 2, text (Text::discreteClose, lang, type));
        label (label103, 103, text (Text::discretePrompt, lang, type), true);
        button (button97, 97, text (Text::installAllButton, lang, type));
        check98.setButtonText (text (Text::installAllCheck, lang, type));
        check98.setComponentID ("98");
        check98.onClick = [this] { command (98); };
        addAndMakeVisible (check98);
        check98.setToggleState (info.installAllOn, juce::dontSendNotification);
    }
    else
    {
        const bool single = type == SetupType::single;
        button (button1, 1, text (single ? Text::nextButton : Text::installButton, lang, type));
        button (button2, 2, text (single ? Text::singleCancel : Text::cancelButton, lang, type));
        label (label103, 103, text (single ? Text::singlePrompt : Text::standardPrompt, lang, type), true);
        label (label105, 105, text (Text::completed, lang, type), false);
        label (label106, 106, text (Text::someNotInstalled, lang, type), false);
        listBox.setComponentID ("104");
        listBox.setModel (this);
        listBox.setRowHeight (layout::listRowHeight);
        // Standard lets a click switch one row on or off without a modifier key; Single allows one
        // row at a time.
        listBox.setMultipleSelectionEnabled (! single);
        listBox.setClickingTogglesRowSelection (! single);
        listBox.setOutlineThickness (1);
        listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff7a7a7a));
        addAndMakeVisible (listBox);
        check199.setComponentID ("199");
        check199.setButtonText (juce::String::fromUTF8 (info.postRunText.c_str()));
        addChildComponent (check199);
    }
    button (button110, 110, text (Text::browse, lang, type));

    // `listed` turns a row number into an item index. With item 1 of three hidden it holds 0 and
    // 2, so row 1 stands for item 2. Hidden items have no row, but runStep still visits them.
    for (const auto& item : info.items)
        if (! item.hidden)
            listed.push_back (item.index);
    listedCount = static_cast<int> (listed.size());
    if (type == SetupType::discrete)
    {
        for (int k = 0; k < listedCount; ++k)
        {
            const auto& item = info.items[static_cast<size_t> (listed[static_cast<size_t> (k)])];
            RowControls r;
            const auto rowFont = jp ? faceFont (true, 13.0f, false) : faceFont (false, 14.0f, false);
            if (! item.packageSize.empty())
            {
                r.size = std::make_unique<juce::Label> ("size", juce::String::fromUTF8 (item.packageSize.c_str()));
                r.size->setJustificationType (juce::Justification::centredRight);
                r.size->setFont (rowFont);
                r.size->setBorderSize ({});
                addAndMakeVisible (*r.size);
            }
            r.name = std::make_unique<juce::Label> ("name", juce::String::fromUTF8 (item.packageName.c_str()));
            r.name->setJustificationType (juce::Justification::centredLeft);
            r.name->setFont (rowFont);
            r.name->setBorderSize ({});
            // Lets the mouse through to the pane, whose mouseMove shows the tip for the row.
            r.name->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (*r.name);
            r.button = std::make_unique<juce::TextButton> (text (item.wait ? Text::rowInstall : Text::rowExecute, lang));
            // Ids above 200 belong to the rows: 201 is row 0, 202 is row 1. command() turns them
            // back, and LayoutSetupWindow leaves them to its row loop.
            const int id = 201 + k;
            r.button->setComponentID (juce::String (id));
            r.button->onClick = [this, id] { command (id); };
            addAndMakeVisible (*r.button);
            rows.push_back (std::move (r));
        }
    }
    else
    {
        // The list box must know its row count first, or it would drop the selection as out of
        // range.
        listBox.updateContent();
        // Every row's start is read before any is selected: a selection writes the states back.
        juce::SparseSet<int> startOn;
        for (int row = 0; row < listedCount; ++row)
            if (resolveState (info, info.items[static_cast<size_t> (listed[static_cast<size_t> (row)])].state))
                startOn.addRange ({ row, row + 1 });
        const int selected = startOn.size();
        listBox.setSelectedRows (startOn, juce::dontSendNotification);
        if (selected > 0)
            listBox.scrollToEnsureRowIsOnscreen (0);
        else
            button1.setEnabled (false);
        // Return starts the installation when something is selected and cancels otherwise. Nothing
        // is on screen yet, so setDefault just records the id.
        setDefault (selected > 0 ? 1 : 2);
    }
    setWantsKeyboardFocus (true);
    LayoutSetupWindow();
    if (type == SetupType::discrete)
        setDefault (2);
}

SetupPane::~SetupPane()
{
    // The list box and the children must let go of this pane and its look before the members are
    // destroyed.
    hideTip();
    listBox.setModel (nullptr);
    setLookAndFeel (nullptr);
}

void SetupPane::LayoutSetupWindow()
{
    const auto placed = layout::place (info, listedCount);
    setSize (placed.client.x, placed.client.y);
    for (auto* c : getChildren())
    {
        // A component without an id, such as a row's name label or the tip, reads as 0 and is
        // skipped; so are the row buttons from 201 up, which are placed below.
        const int id = c->getComponentID().getIntValue();
        if (id <= 0 || id > 200)
            continue;
        if (placed.has (id))
            c->setBounds (placed.bounds (id));
        else
            c->setVisible (false);
    }
    // The product label in the title font, or the small one when it would not fit.
    const auto title = faceFont (false, 25.0f, true);
    const int width = juce::roundToInt (std::ceil (title.getStringWidthFloat (label102.getText())));
    // A Standard label of 363 pixels keeps the 25 pixel font and one of 364 drops to 22; DISCRETE
    // changes over at 410, and Single takes the small font at any width.
    bool small = info.type == SetupType::single;
    if (info.type == SetupType::standard && width >= layout::standardTitleLimit)
        small = true;
    if (info.type == SetupType::discrete && width >= layout::discreteTitleLimit)
        small = true;
    labelFont = faceFont (servedLanguage (info.language) == japanese, small ? 22.0f : 25.0f, true);
    label102.setFont (labelFont);
    label102.setJustificationType (juce::Justification::centredLeft);

    if (info.type == SetupType::discrete)
    {
        for (int k = 0; k < listedCount; ++k)
        {
            auto& r = rows[static_cast<size_t> (k)];
            const auto g = layout::discreteRow (k, r.size != nullptr);
            if (r.size != nullptr)
                r.size->setBounds (g.size);
            r.name->setBounds (g.name);
            r.button->setBounds (g.button);
        }
        if (info.installAllShown)
            button97.setEnabled (check98.getToggleState());
    }
}

juce::Component* SetupPane::control (int id)
{
    for (auto* c : getChildren())
        if (c->getComponentID() == juce::String (id))
            return c;
    return nullptr;
}

// Takes an item index, not a row number. A hidden item has no button and gives nullptr, which
// markFinished checks for.
juce::TextButton* SetupPane::rowButton (int item)
{
    for (size_t k = 0; k < listed.size(); ++k)
        if (listed[k] == item)
            return rows[k].button.get();
    return nullptr;
}

// The id is kept even when the control cannot take the focus now, so Return still finds it once it
// is shown and enabled.
void SetupPane::setDefault (int id)
{
    defaultId = id;
    if (auto* c = control (id); c != nullptr && c->isShowing() && c->isEnabled())
        c->grabKeyboardFocus();
}

bool SetupPane::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        // The click takes the same way as one by the mouse, through onClick to command(). Return
        // counts as handled even when the default button is disabled.
        if (auto* b = dynamic_cast<juce::Button*> (control (defaultId)); b != nullptr && b->isEnabled() && b->isVisible())
            b->triggerClick();
        return true;
    }
    return false;
}

juce::Image SetupPane::iconOf (const PackageItem& item)
{
    if (item.icon.empty())
        return programIcon;
    // Icons are read once per item. A failed load is kept too, as an invalid image, so a bad file
    // is not opened again at every repaint; the callers test isValid().
    auto found = icons.find (item.index);
    if (found == icons.end())
    {
        // A file that cannot be read leaves the item without an icon.
        auto image = juce::ImageFileFormat::loadFrom (juce::File (juce::String::fromUTF8 (item.icon.c_str())));
        found = icons.emplace (item.index, image).first;
    }
    return found->second;
}

void SetupPane::paint (juce::Graphics& g)
{
    g.fillAll (buttonFace);
    g.drawImage (programIcon, juce::Rectangle<float> (static_cast<float> (layout::programIconAt.x), static_cast<float> (layout::programIconAt.y),
                                                      static_cast<float> (layout::programIconSize), static_cast<float> (layout::programIconSize)));
    if (info.type != SetupType::discrete)
        return;
    for (int k = 0; k < listedCount; ++k)
    {
        const auto& item = info.items[static_cast<size_t> (listed[static_cast<size_t> (k)])];
        const auto r = layout::discreteRow (k, ! item.packageSize.empty());
        if (auto icon = iconOf (item); icon.isValid())
            g.drawImage (icon, r.icon.toFloat());
        // Sunken: dark top and left edges, light bottom and right ones.
        const auto f = r.frame;
        g.setColour (juce::Colour (0xffa0a0a0));
        g.fillRect (f.getX(), f.getY(), f.getWidth(), 1);
        g.fillRect (f.getX(), f.getY(), 1, f.getHeight());
        g.setColour (juce::Colours::white);
        g.fillRect (f.getX(), f.getBottom() - 1, f.getWidth(), 1);
        g.fillRect (f.getRight() - 1, f.getY(), 1, f.getHeight());
    }
}

int SetupPane::getNumRows()
{
    return listedCount;
}

void SetupPane::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows past the last one to fill its height.
    if (row < 0 || row >= listedCount)
        return;
    const auto& item = info.items[static_cast<size_t> (listed[static_cast<size_t> (row)])];
    g.fillAll (selected ? juce::Colour (0xff0078d7) : juce::Colours::white);
    if (auto icon = iconOf (item); icon.isValid())
        g.drawImage (icon, juce::Rectangle<float> (3.0f, 0.0f, 32.0f, 32.0f));
    const auto tpl = layout::templateFor (info.type, info.language);
    g.setFont (faceFont (tpl.japaneseFont, tpl.japaneseFont ? 14.0f : 13.0f, false));
    g.setColour (selected ? juce::Colours::white : juce::Colours::black);
    const int textHeight = juce::roundToInt (g.getCurrentFont().getHeight());
    const int top = (height - textHeight) / 2;
    g.drawText (juce::String::fromUTF8 (item.packageName.c_str()), 42, top, width - 42, textHeight, juce::Justification::centredLeft, true);
    if (! item.packageSize.empty())
        g.drawText (juce::String::fromUTF8 (item.packageSize.c_str()), 0, top, width - 5, textHeight, juce::Justification::centredRight, false);
}

void SetupPane::selectedRowsChanged (int)
{
    command (104);
}

// Install All and the row buttons exclude each other. When the mode goes off, rows already done
// stay disabled.
void SetupPane::setInstallAllMode (bool on)
{
    button97.setEnabled (on);
    for (size_t k = 0; k < listed.size(); ++k)
        rows[k].button->setEnabled (! on && ! info.items[static_cast<size_t> (listed[k])].done);
}

// Button 1 has two meanings: it starts the run, and once `finished` is set it closes the window.
void SetupPane::command (int id)
{
    if (id == 1 && ! finished)
    {
        position = 0;
        if (! env.state->saveReg (info))
            env.message (text (Text::saveRegFailed, info.language), Icon::error, [this] { startRun(); });
        else
            startRun();
    }
    else if (id == 1)
    {
        if (info.type == SetupType::standard && check199.isVisible() && check199.getToggleState())
        {
            const auto& target = info.postRunTarget;
            if (isProgramFile (target))
            {
                StartProgram ({ target, {}, {} });
            }
            else
                env.open (target);
        }
        command (2);
    }
    else if (id == 2)
    {
        // Cancelling and closing after the finish both end here and give up the resume state, so
        // nothing starts again at the next log-in.
        env.state->deleteReg();
        if (env.close)
            env.close (false);
    }
    else if (id == 97)
    {
        // With this flag runStep goes on past the first row's items to the end of the list. The
        // click on row 201 is posted rather than called, and the pointer it carries turns null if
        // the pane is deleted before it arrives.
        info.installAllOn = true;
        button97.setEnabled (false);
        check98.setEnabled (false);
        if (! listed.empty())
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SetupPane> (this)] {
                if (safe != nullptr)
                    safe->command (201);
            });
    }
    else if (id == 98)
        setInstallAllMode (check98.getToggleState());
    else if (id == 104)
    {
        // A change rewrites the state of every listed item from the selection. Hidden items keep
        // theirs, which runStep resolves when it gets to them.
        int selected = 0;
        for (int row = 0; row < listedCount; ++row)
        {
            const bool on = listBox.isRowSelected (row);
            info.items[static_cast<size_t> (listed[static_cast<size_t> (row)])].state = { on ? InstallState::on : InstallState::off, -1 };
            selected += on ? 1 : 0;
        }
        button1.setEnabled (selected > 0);
        setDefault (selected > 0 ? 1 : 2);
    }
    else if (id == 110)
        env.open (mountRootOf (info.setupFolder).string());
    else if (id > 200 && id <= 200 + listedCount)
    {
        const int item = listed[static_cast<size_t> (id - 201)];
        if (info.items[static_cast<size_t> (item)].done)
            return;
        // Failures count from the click on, because markFinished marks an item only when there
        // were none.
        failures = 0;
        position = -1;
        clickedItem = item;
        if (! env.state->saveReg (info))
            env.message (text (Text::saveRegFailed, info.language), Icon::error, [this] { startRun(); });
        else
            startRun();
    }
}

void SetupPane::begin()
{
    failures = 0;
    if (! info.resume)
        return;
    // CurItem is one past the item last started. With three items and the second running, position
    // 1 was saved as 2, so the run resumes at the third.
    const auto saved = env.state->readRegItem ("CurItem");
    // A run that was started but had not reached its first item yet goes on from the start.
    position = saved < 0 ? 0 : static_cast<int> (std::min<std::int64_t> (saved, maximumItems + 1));
    if (position >= info.count())
    {
        showFinish();
        finished = true;
    }
    else
        resumeTimer.startTimer (200);
}

// Locks the controls and leaves the first step to the timer, so the click or message that led here
// returns first. showFinish enables again what the closing state needs.
void SetupPane::startRun()
{
    running = true;
    for (auto& r : rows)
        r.button->setEnabled (false);
    button1.setEnabled (false);
    button2.setEnabled (false);
    listBox.setEnabled (false);
    stepTimer.startTimer (100);
}

// Skips items that are not due, starts the next due one and returns. The run comes back through
// watchProgram, or through the callback when the item could not be started. A position of -1
// stands for a row click not yet taken up.
void SetupPane::runStep()
{
    for (;;)
    {
        if (position >= info.count())
        {
            endRun();
            return;
        }
        bool start = false;
        if (info.type != SetupType::discrete)
            start = position >= 0 && resolveState (info, info.items[static_cast<size_t> (position)].state);
        else if (position == -1)
        {
            position = clickedItem;
            start = true;
        }
        else if (info.installAllOn)
        {
            // In DISCRETE an item whose state resolves off begins a new group, and those after it
            // that resolve on belong to it. With off, on, off a click on the first row runs items
            // 0 and 1 and stops at 2; Install All carries on into item 2 and counts failures
            // afresh there.
            if (! resolveState (info, info.items[static_cast<size_t> (position)].state))
                failures = 0;
            start = true;
        }
        else if (resolveState (info, info.items[static_cast<size_t> (position)].state))
            start = true;
        else
        {
            // The next group begins here, and without Install All a click covers one group.
            endRun();
            return;
        }
        if (! start)
        {
            ++position;
            continue;
        }
        // Saved before the start, because the installer itself may restart the machine.
        env.state->saveCurItem (info, position);
        runItemChecked ([this] (bool started) {
            if (started)
            {
                if (info.type == SetupType::single)
                {
                    // The chosen item runs on; the resume state stays for the run it may start.
                    running = false;
                    if (env.close)
                        env.close (true);
                    return;
                }
                watchTimer.startTimer (500);
                return;
            }
            ++position;
            runStep();
        });
        return;
    }
}

// Reports back through `then`: true at once when the item was started, false after the message
// about why it was not has called back. Both refusals count as failures.
void SetupPane::runItemChecked (std::function<void (bool)> then)
{
    const auto& item = info.items[static_cast<size_t> (position)];
    if (! checkVersion (item, *env.userKeys, env.machineKeys))
    {
        ++failures;
        ShowSetupWindow (true);
        // Replaces one placeholder at a time: the first takes the package name, the second the
        // product label.
        const auto msg = text (Text::versionInstalled, info.language)
                             .replaceFirstOccurrenceOf ("%s", juce::String::fromUTF8 (item.packageName.c_str()))
                             .replaceFirstOccurrenceOf ("%s", juce::String::fromUTF8 (info.productLabel.c_str()));
        env.message (msg, Icon::error, [this, then] {
            ShowSetupWindow (false);
            then (false);
        });
        return;
    }
    if (runItem())
    {
        then (true);
        return;
    }
    ++failures;
    ShowSetupWindow (true);
    const auto& shown = item.installer.empty() ? item.option : item.installer;
    env.message (text (Text::fileNotFound, info.language).replace ("%s", juce::String::fromUTF8 (shown.c_str())), Icon::error, [then] { then (false); });
}

bool SetupPane::StartProgram (Command c)
{
    if (c.workingFolder == juce::File())
        if (const auto slash = c.program.rfind ('/'); slash != std::string::npos && slash > 0)
            c.workingFolder = juce::File (juce::String::fromUTF8 (c.program.substr (0, slash).c_str()));
    process = env.start (c);
    return process != nullptr;
}

void SetupPane::ShowSetupWindow (bool show)
{
    if (auto* window = findParentComponentOfClass<SetupWindow>())
        window->ShowSetupWindow (show);
}

// Starts the item in one of three ways: its option is opened, this setup is run again on a nested
// ini, or the installer is started. False means that nothing was started. A program named without
// a slash is not looked for here and is left to the start itself.
bool SetupPane::runItem()
{
    const auto& item = info.items[static_cast<size_t> (position)];
    // Drops the previous item's program, or watchProgram would judge an opened option by the old
    // exit code.
    process.reset();
    if (item.installer.empty() && ! item.wait)
        return ! item.option.empty() && env.open (item.option);
    Command c;
    if (! item.nestedIni.empty())
    {
        const bool jp = servedLanguage (info.language) == japanese;
        c.program = info.ownPath.string();
        // The path follows /i without a space. Languages other than Japanese are passed as /e, and
        // families other than 1 as /9.
        c.arguments = { "/i" + item.nestedIni, jp ? "/j" : "/e", info.family == 1 ? "/x" : "/9" };
        c.workingFolder = juce::File (juce::String (info.setupFolder.string()));
    }
    else
    {
        if (item.installer.empty())
            return false;
        // A package file that is missing or cannot be read never reaches apt-get, and a program
        // named by its path must be one.
        if (isDebianPackage (item.installer))
        {
            if (::access (item.installer.c_str(), R_OK) != 0 || ! juce::File (juce::String (item.installer)).existsAsFile())
                return false;
        }
        else if (item.installer.find ('/') != std::string::npos && ! isProgramFile (item.installer))
            return false;
        c = installerCommand (item, env.rights);
    }
    if (! StartProgram (c))
        return false;
    if (item.wait)
        ShowSetupWindow (false);
    return true;
}

void SetupPane::watchProgram()
{
    const auto& item = info.items[static_cast<size_t> (position)];
    // An item that is not waited for, or that was opened without a process, moves on at this first
    // look.
    if (item.wait && process != nullptr && ! process->ended.load())
    {
        watchTimer.startTimer (500);
        return;
    }
    // markFinished reads the item at `position`, so it must come before the step to the next one.
    // moveOn runs at once after a success, and after the message has called back following a
    // failure.
    auto moveOn = [this] {
        if (info.type == SetupType::discrete)
            markFinished();
        ++position;
        if (position < info.count())
            stepTimer.startTimer (100);
        else
            endRun();
    };
    // An installer that ended with a failure, or was cancelled, did not install its package: it
    // counts as failed, and the run goes on with the next item.
    if (process != nullptr && process->ended.load() && (process->exitCode.load() != 0 || process->signal.load() != 0))
    {
        const auto name = juce::String::fromUTF8 ((item.packageName.empty() ? item.installer : item.packageName).c_str());
        // pkexec answers 126 when the user dismissed its question.
        const bool cancelled = process->signal.load() != 0 || process->exitCode.load() == 126;
        const auto msg = cancelled ? text (Text::installerCancelled, info.language).replace ("%s", name)
                                   : text (Text::installerFailed, info.language).replace ("%s", name).replace ("%d", juce::String (process->exitCode.load()));
        ++failures;
        process.reset();
        ShowSetupWindow (true);
        env.message (msg, Icon::error, [this, moveOn] {
            if (running)
                ShowSetupWindow (false);
            moveOn();
        });
        return;
    }
    moveOn();
}

// Marks the item done only when no item since the click, or since the group began, has failed. An
// item that is not waited for is never marked, so its button can be used again.
void SetupPane::markFinished()
{
    auto& item = info.items[static_cast<size_t> (position)];
    if (failures == 0 && item.wait)
    {
        item.done = true;
        if (auto* b = rowButton (item.index))
        {
            b->setEnabled (false);
            b->setButtonText (text (Text::rowFinished, info.language));
        }
    }
}

// Clears Install All without a notification, so setInstallAllMode is called by hand; it reads each
// listed item's `done` and gives the row buttons back.
void SetupPane::endRun()
{
    showFinish();
    finished = true;
    running = false;
    info.installAllOn = false;
    check98.setToggleState (false, juce::dontSendNotification);
    if (info.type == SetupType::discrete)
        setInstallAllMode (false);
}

void SetupPane::showFinish()
{
    // After a full run of three items this stores 4, so a restart from here leads begin() straight
    // to the finish screen.
    if (info.type != SetupType::single)
        env.state->saveCurItem (info, position);
    running = false;
    if (info.type == SetupType::discrete)
    {
        for (size_t k = 0; k < listed.size(); ++k)
        {
            const auto& item = info.items[static_cast<size_t> (listed[k])];
            rows[k].button->setEnabled (! item.wait || ! item.done);
        }
        button2.setEnabled (true);
        ShowSetupWindow (true);
        setDefault (2);
        return;
    }
    button110.setVisible (false);
    button2.setEnabled (false);
    label103.setVisible (false);
    label105.setVisible (failures == 0);
    label106.setVisible (failures != 0);
    listBox.setVisible (false);
    button1.setButtonText (text (Text::closeButton, info.language));
    if (info.type == SetupType::standard && info.postRun)
    {
        // A default of 1 ticks the box in any case, 2 only when nothing failed; other values leave
        // it clear.
        check199.setToggleState (info.postRunDefault == 1 || (info.postRunDefault == 2 && failures == 0), juce::dontSendNotification);
        check199.setVisible (true);
    }
    button1.setEnabled (true);
    // Shown before the default is set, because setDefault gives the focus only to a control that
    // is on screen.
    ShowSetupWindow (true);
    setDefault (1);
}

void SetupPane::windowDestroyed()
{
    // The timers call into this pane, so they stop first. Before the finish the key and the
    // run-once entry are left alone, and the run can go on at the next log-in.
    stepTimer.stopTimer();
    watchTimer.stopTimer();
    resumeTimer.stopTimer();
    if (finished)
        env.state->deleteReg();
}

void SetupPane::mouseMove (const juce::MouseEvent& e)
{
    if (info.type != SetupType::discrete)
        return;
    for (int k = 0; k < listedCount; ++k)
        if (layout::discreteRow (k, false).tipBand.contains (e.getPosition()))
        {
            if (tipItem != listed[static_cast<size_t> (k)])
                showTip (listed[static_cast<size_t> (k)]);
            return;
        }
    hideTip();
}

void SetupPane::mouseExit (const juce::MouseEvent&)
{
    hideTip();
}

void SetupPane::showTip (int item)
{
    hideTip();
    const auto& it = info.items[static_cast<size_t> (item)];
    juce::AttributedString s;
    const bool jp = servedLanguage (info.language) == japanese;
    s.append (juce::String::fromUTF8 (it.packageName.c_str()) + "\n", faceFont (jp, 14.0f, true));
    s.append (juce::String::fromUTF8 (it.packageDesc.c_str()), faceFont (jp, 13.0f, false));
    s.setWordWrap (juce::AttributedString::byWord);
    tip = std::make_unique<juce::BubbleMessageComponent>();
    addChildComponent (*tip);
    const auto band = layout::discreteRow (static_cast<int> (std::find (listed.begin(), listed.end(), item) - listed.begin()), false).tipBand;
    // Closes on a click or after 30 seconds. It must not delete itself, because `tip` owns it.
    tip->showAt (band, s, 30000, true, false);
    tipItem = item;
}

void SetupPane::hideTip()
{
    tip.reset();
    tipItem = -1;
}
SetupWindow::SetupWindow (const juce::String& caption, std::unique_ptr<SetupPane> content)
    : juce::DocumentWindow (caption, juce::Colour (0xfff0f0f0), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    // Taken before release() hands the ownership to the window.
    pane = content.get();
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setContentOwned (content.release(), true);
    centreWithSize (getWidth(), getHeight());
    setAlwaysOnTop (true);
}

void SetupWindow::closeButtonPressed()
{
    if (pane->mayClose())
        juce::JUCEApplication::quit();
}

void SetupWindow::ShowSetupWindow (bool show)
{
    if (show)
    {
        setVisible (true);
        setMinimised (false);
        toFront (true);
    }
    else
    {
        setMinimised (true);
        setVisible (false);
    }
}

std::unique_ptr<SetupWindow> CreateSetupDialog (SetupInfo& info, SetupPane::Environment environment)
{
    return std::make_unique<SetupWindow> (juce::String::fromUTF8 (info.caption.c_str()), std::make_unique<SetupPane> (info, std::move (environment)));
}
} // namespace plektra::tools::aldorsetup
