/*
 * Edits the title and tempo of one song and puts them into the library. Typing marks the form as
 * changed and restarts a countdown; when it runs out, when the save button is pressed or when the
 * screen is left with changes, the same store routine does the work. It checks the fields, updates
 * the song list, saves the library and only then adopts the result as the edited song. Callers set
 * the edited song and the new-song flag first, then refresh the fields from them.
 */
#include "trilhora/app/SongEditorScreen.h"

#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"

namespace tra
{

SongEditorScreen::SongEditorScreen (AppContext* c) :
    context (*c)
{
    setLabelFont (titleLabel, 22.0f, 1, Palette::text, juce::Justification::centredLeft);
    setLabelFont (nameCaption, 13.0f, 1, Palette::textMuted, juce::Justification::bottomLeft);
    setLabelFont (bpmCaption, 13.0f, 1, Palette::textMuted, juce::Justification::bottomLeft);
    nameCaption.setText (juce::String::fromUTF8 (u8"MÚSICA"), juce::dontSendNotification);
    bpmCaption.setText ("BPM", juce::dontSendNotification);

    nameEditor.setTextToShowWhenEmpty (juce::String::fromUTF8 (u8"Nome da música"), Palette::textMuted);
    nameEditor.onTextChange = [this]
    { if (! filling) markChanged(); };
    // Both decimal signs are accepted because reading the tempo turns a comma into a point, so
    // "98,5" becomes 98.5.
    bpmEditor.setInputRestrictions (7, "0123456789.,");
    bpmEditor.onTextChange = [this]
    { if (! filling) markChanged(); };
    saveButton.onClick = [this]
    { saveTemplate (false); };
    saveButton.setColour (juce::TextButton::buttonColourId, Palette::accent);

    for (auto* comp : std::initializer_list<juce::Component*> { &titleLabel, &nameCaption, &bpmCaption, &nameEditor, &bpmEditor, &saveButton })
        addAndMakeVisible (comp);
}

SongEditorScreen::~SongEditorScreen()
{
    stopTimer();
}

void SongEditorScreen::refreshFromSong()
{
    const juce::ScopedValueSetter<bool> guard (filling, true);
    titleLabel.setText (isNewSong ? "NOVO VS" : "EDITAR VS", juce::dontSendNotification);
    nameEditor.setText (editedSong.title, juce::dontSendNotification);
    // Trailing zeros go first, then the point: 120 gives "120.00", "120." and "120", while 98.5
    // gives "98.5". The point stops the zero trimming, so 120 can't shrink to 12.
    bpmEditor.setText (juce::String (editedSong.bpm, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."),
                       juce::dontSendNotification);
}

void SongEditorScreen::markChanged()
{
    unsavedChanges = true;
    // Each edit restarts the full wait, so the automatic save comes after a pause in typing.
    autoSaveCountdown = autoSaveTicks;

    if (! isTimerRunning())
        startTimer (tickMs);
}

juce::String SongEditorScreen::validationProblem() const
{
    if (nameEditor.getText().trim().isEmpty())
        return juce::String::fromUTF8 (u8"Dê um nome para a música antes de salvar.");

    // Text without a readable number, such as an empty field, parses as 0 and is refused here too.
    if (bpmEditor.getText().replaceCharacter (',', '.').getDoubleValue() <= 0.0)
        return juce::String::fromUTF8 (u8"Informe um BPM maior que zero.");

    return {};
}

bool SongEditorScreen::store (bool reportProblems)
{
    const auto problem = validationProblem();

    if (problem.isNotEmpty())
    {
        if (reportProblems)
            showMessageBox ("Template", problem);
        return false;
    }

    if (context.library == nullptr)
        return false;

    // Working on a copy leaves editedSong untouched if the save fails, and carries over the fields
    // this form doesn't show.
    auto song = editedSong;
    song.title = toUpperPortuguese (nameEditor.getText().trim());
    song.bpm = bpmEditor.getText().replaceCharacter (',', '.').getDoubleValue();

    auto& songs = context.library->songs;
    // A full copy of the list, so a failed save can undo either a replacement or an append.
    const auto before = songs;
    auto existing = std::find_if (songs.begin(), songs.end(), [&song] (const Song& s)
                                  { return s.id == song.id; });

    // A known id is replaced in place and keeps its position in the list; an unknown one goes to
    // the end.
    if (existing != songs.end())
        *existing = song;
    else
        songs.push_back (song);

    if (! context.library->save())
    {
        songs = before; // the library keeps what is on disk
        if (reportProblems)
            showMessageBox ("Template", juce::String::fromUTF8 (u8"Não foi possível salvar a biblioteca (") + context.library->file.getFullPathName() + ").");
        return false;
    }

    // This must precede refreshFromSong, which reads both members: the field then shows the
    // upper-cased title and the heading changes to the editing one.
    editedSong = song;
    isNewSong = discardOffered = false;
    unsavedChanges = false;
    autoSaveCountdown = -1;
    refreshFromSong();

    if (context.songChanged)
        context.songChanged (song.id);

    return true;
}

void SongEditorScreen::saveTemplate (bool)
{
    store (true);
}

void SongEditorScreen::confirmLeave()
{
    // The attempt is silent; its outcome is read from unsavedChanges, which store clears only on
    // success.
    if (unsavedChanges)
        store (false);

    if (! unsavedChanges)
    {
        if (onLeaveConfirmed)
            onLeaveConfirmed();
        return;
    }

    // The answer may arrive after the screen has been deleted, so the callback checks this pointer
    // before touching it.
    juce::Component::SafePointer<SongEditorScreen> safe (this);
    confirmYesNo (juce::String::fromUTF8 (u8"Alterações não salvas"),
                  juce::String::fromUTF8 (u8"Este template não pôde ser salvo (confira o nome da música, o estilo e o BPM).\n\nSair sem salvar?"),
                  [safe]
                  {
                      if (safe == nullptr)
                          return;

                      safe->unsavedChanges = false; // the user chose to drop the edits
                      safe->autoSaveCountdown = -1;

                      if (safe->onLeaveConfirmed)
                          safe->onLeaveConfirmed();
                  });
}

void SongEditorScreen::timerCallback()
{
    if (autoSaveCountdown < 0)
    {
        stopTimer();
        return;
    }

    // With a countdown of 3, the third tick reaches 0 and saves; the next one finds -1 and stops
    // the timer.
    if (--autoSaveCountdown > 0)
        return;

    autoSaveCountdown = -1;

    // Incomplete input is left unsaved without a message, and the next edit starts a new
    // countdown.
    if (unsavedChanges && validationProblem().isEmpty())
        store (false);
}

void SongEditorScreen::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().reduced (16).toFloat(), Palette::panel, 12.0f);
}

void SongEditorScreen::resized()
{
    auto area = getLocalBounds().reduced (32);
    auto top = area.removeFromTop (42);
    saveButton.setBounds (top.removeFromRight (140));
    titleLabel.setBounds (top);
    area.removeFromTop (16);
    auto captions = area.removeFromTop (22);
    // The widths 480, 16 and 120 are repeated in the row of fields below; change both together to
    // keep captions above their editors.
    nameCaption.setBounds (captions.removeFromLeft (480));
    captions.removeFromLeft (16);
    bpmCaption.setBounds (captions.removeFromLeft (120));
    auto fields = area.removeFromTop (36);
    nameEditor.setBounds (fields.removeFromLeft (480));
    fields.removeFromLeft (16);
    bpmEditor.setBounds (fields.removeFromLeft (120));
}

} // namespace tra
