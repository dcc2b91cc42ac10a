/*
 * Builds, paints and lays out the rows of the song editor: one kind for a track, one for a
 * sub-track beneath it. A row holds indexes into the editor's editedSong rather than a copy of the
 * data, fills its controls from there on construction, and its handlers write each edit straight
 * back and call markChanged(). Moving or removing an entry here changes what the indexes refer to,
 * so those paths also call scheduleRebuildRows(). Recording, file choice, regions and the
 * sub-track menu are handed to the editor with the row's indexes.
 */
#include "trilhora/editor/EditorRows.h"

#include "trilhora/audio/TakeFiles.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/ui/UpperCaseFilter.h"

namespace tra
{

namespace
{
const juce::Colour slate { 0xff64748b };

/** Light red for a missing file: each channel c becomes 255 - (255 - c) / 1.3. */
juce::Colour missingFileColour()
{
    return Palette::red.brighter (0.3f);
}

bool fileExists (const juce::String& path)
{
    // The order of the tests matters: juce::File expects an absolute path and asserts in debug
    // builds on a relative one, so empty and relative text is rejected before a File is built. A
    // path that names a folder gives false as well.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}
} // namespace

juce::Colour instrumentColour (const juce::String& instrument)
{
    const auto& table = getInstrumentKeywordTable();
    const int index = categoryIndex (instrument);
    // An index outside the table, negative or past the end, falls back to slate, so a caller gets
    // a usable colour for an unknown instrument too.
    return juce::isPositiveAndBelow (index, (int) table.size()) ? juce::Colour (table[(size_t) index].colour) : slate;
}

//==============================================================================
SongEditorScreen::TrackRow::TrackRow (SongEditorScreen& e, int t) :
    editor (e),
    trackIndex (t),
    addButton (IconButton::add, Palette::control, "Adicionar arquivos (mp3/wav) como sub-faixas deste instrumento"),
    upButton (IconButton::up, Palette::control, "Mover para cima"),
    downButton (IconButton::down, Palette::control, "Mover para baixo"),
    removeButton (IconButton::remove, Palette::control, "Remover faixa")
{
    auto& tr = track();
    const auto& table = getInstrumentKeywordTable();
    int selectedId = 0;

    // Item ids are the table index plus one because a juce::ComboBox reserves id 0 for "nothing
    // selected". Entries without a caption are skipped but still use up their number, so an id
    // minus one remains a valid table index.
    for (int i = 0; i < (int) table.size(); ++i)
        if (table[(size_t) i].caption.isNotEmpty())
        {
            instrumentBox.addItem (table[(size_t) i].caption, i + 1);

            if (table[(size_t) i].caption == tr.instrument)
                selectedId = i + 1;
        }

    // When no caption equals the stored instrument, the id of the last table entry is selected.
    // This alters the box only: the track keeps its stored instrument text until the user picks
    // another item.
    instrumentBox.setSelectedId (selectedId > 0 ? selectedId : (int) table.size(), juce::dontSendNotification);
    instrumentBox.setTooltip ("Instrumento (define a cor da faixa)");
    instrumentBox.onChange = [this]
    { instrumentChanged(); };

    SongEditorScreen::setupTextField (nameEditor, "Nome da faixa");
    installUpperCaseFilter (nameEditor);
    // Passing false suppresses the change message, so filling the field does not count as an edit.
    // The upper-case form is for display at this point; the stored name keeps its spelling until
    // the text is edited.
    nameEditor.setText (toUpperPortuguese (tr.name), false);
    nameEditor.applyFontToAllText (makeFont (16.0f, juce::Font::bold));
    // The handler captures the row and calls track() again at each edit. Capturing tr instead
    // would keep a reference that a later change to the track list could leave dangling or
    // pointing at another track.
    nameEditor.onTextChange = [this]
    {
        track().name = nameEditor.getText();
        editor.markChanged();
    };

    SongEditorScreen::setupRowFader (fader, colour());
    fader.setValue (tr.volume, juce::dontSendNotification);
    fader.onValueChange = [this]
    {
        track().volume = (float) fader.getValue();
        editor.markChanged();
    };

    styleToggleButton (muteButton, Palette::amber);
    styleToggleButton (soloButton, Palette::sky);
    muteButton.setToggleState (tr.mute, juce::dontSendNotification);
    soloButton.setToggleState (tr.solo, juce::dontSendNotification);
    muteButton.onClick = [this]
    {
        track().mute = muteButton.getToggleState();
        editor.markChanged();
    };
    soloButton.onClick = [this]
    {
        track().solo = soloButton.getToggleState();
        editor.markChanged();
    };

    addButton.setLabel ("Sub-faixa");
    addButton.onClick = [this]
    { editor.addFiles (trackIndex); };

    recordButton.setButtonText (utf8 (u8"●  Gravar / Editar"));
    // The cast selects the 0 to 255 overload of withAlpha rather than the float one; 140 is about
    // 55% opaque.
    recordButton.setColour (juce::TextButton::buttonColourId, Palette::red.withAlpha ((juce::uint8) 140));
    recordButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    recordButton.setTooltip (utf8 (u8"Gravar direto no TRILHORA (microfone ou instrumento na interface), ouvindo as outras faixas e o metrônomo,\ne editar as sub-faixas na onda sonora (silenciar, fades, volume, mover, regravar um trecho)"));
    // The -1 goes where a sub-row's edit button passes its sub-track index: here the request is
    // for the track as a whole.
    recordButton.onClick = [this]
    { editor.recordTrack (trackIndex, -1); };

    // The first track cannot go up nor the last one down. With three tracks, index 2 gives 2 < 2,
    // so its down button is disabled. These states are set for the index the row is built with,
    // one reason a move needs new rows.
    upButton.setEnabled (trackIndex > 0);
    downButton.setEnabled (trackIndex < (int) editor.editedSong.tracks.size() - 1);
    upButton.onClick = [this]
    { moveBy (-1); };
    downButton.onClick = [this]
    { moveBy (1); };
    removeButton.onClick = [this]
    { confirmRemove(); };

    for (auto* c : std::initializer_list<juce::Component*> { &instrumentBox, &nameEditor, &fader, &muteButton, &soloButton, &addButton, &recordButton, &upButton, &downButton, &removeButton })
        addAndMakeVisible (c);
}

juce::Colour SongEditorScreen::TrackRow::colour() const
{
    return instrumentColour (track().instrument);
}

// Swaps the track with its neighbour, sub-tracks included, and does nothing at either end of the
// list. The row's index stays the same, so until the rebuild its controls show one track while
// track() gives the other. It runs inside a click handler owned by this row, so the row must not
// be destroyed during the call.
void SongEditorScreen::TrackRow::moveBy (int delta)
{
    auto& tracks = editor.editedSong.tracks;
    const int other = trackIndex + delta;

    if (! juce::isPositiveAndBelow (other, (int) tracks.size()))
        return;

    std::swap (tracks[(size_t) trackIndex], tracks[(size_t) other]);
    editor.markChanged();
    editor.scheduleRebuildRows();
}

void SongEditorScreen::TrackRow::instrumentChanged()
{
    auto& tr = track();
    // Copied before the assignment below, because the name test needs the previous instrument.
    const auto old = tr.instrument;
    tr.instrument = instrumentBox.getText();

    // The name follows the instrument only while it is empty, still the default, or equal to the
    // old instrument apart from case. Going from "Baixo" to "Bateria" replaces the name "BAIXO",
    // but a name such as "BAIXO SOLO" is the user's own and stays.
    if (tr.name.isEmpty() || tr.name.toUpperCase() == old.toUpperCase() || toUpperPortuguese (tr.name) == toUpperPortuguese (old) || tr.name == "Nova faixa")
    {
        tr.name = toUpperPortuguese (tr.instrument);
        nameEditor.setText (tr.name, false);
        nameEditor.applyFontToAllText (makeFont (16.0f, juce::Font::bold));
    }

    // The fader keeps the colour it was given, so it has to be set again; the stripe at the left
    // edge looks its colour up in paint() and needs just the repaint below.
    fader.setColour (juce::Slider::trackColourId, colour());
    editor.markChanged();
    repaint();
}

void SongEditorScreen::TrackRow::confirmRemove()
{
    // The answer may come after the screen has closed or the rows have been rebuilt, so the
    // callback holds a safe pointer to the editor and plain copies of index and id, never the row
    // itself.
    juce::Component::SafePointer<SongEditorScreen> safe (&editor);
    const int index = trackIndex;
    const auto id = track().id;
    confirmYesNo ("Remover faixa", "Remover a faixa \"" + track().name + "\" e suas sub-faixas?", [safe, index, id]
                  {
                      if (safe == nullptr)
                          return;

                      auto& tracks = safe->editedSong.tracks;

                      // The index alone is not enough: if the tracks were reordered while the
                      // question was open, another track may sit there. Its id then differs and
                      // nothing is removed.
                      if (juce::isPositiveAndBelow (index, (int) tracks.size()) && tracks[(size_t) index].id == id)
                      {
                          tracks.erase (tracks.begin() + index);
                          safe->markChanged();
                          safe->scheduleRebuildRows();
                      } });
}

void SongEditorScreen::TrackRow::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (Palette::control);
    g.fillRoundedRectangle (0.0f, 3.0f, w, h - 6.0f, 10.0f);
    g.setColour (colour());
    g.fillRoundedRectangle (0.0f, 3.0f, juce::jmin (w, 8.0f), h - 6.0f, 4.0f);

    g.setColour (Palette::textMuted);
    g.setFont (makeFont (12.0f));
    // The count is painted text, not a child component; countArea is the strip that resized()
    // reserves for it left of the fader.
    g.drawText (juce::String ((int) track().subs.size()) + " sub", countArea, juce::Justification::centred, true);
}

// Controls are cut from the right edge inwards, so the calls run from the rightmost control to the
// left. The fixed part takes 814 pixels, then the instrument box takes up to 150 and the name gets
// the rest: a 1200 pixel row leaves 1164 - 814 - 158 = 192 for it. Widths are clamped to what
// remains, so in a narrow row the name vanishes first and the rightmost buttons last.
void SongEditorScreen::TrackRow::resized()
{
    auto band = getLocalBounds().reduced (18, 10);
    auto take = [&band] (int width)
    { return band.removeFromRight (juce::jmin (width, juce::jmax (0, band.getWidth()))); };
    auto gap = [&band] (int width)
    { band.removeFromRight (juce::jmin (width, juce::jmax (0, band.getWidth()))); };

    removeButton.setBounds (take (36));
    gap (4);
    downButton.setBounds (take (36));
    gap (4);
    upButton.setBounds (take (36));
    gap (12);
    addButton.setBounds (take (130));
    gap (8);
    recordButton.setBounds (take (150).reduced (0, 2));
    gap (12);
    soloButton.setBounds (take (36));
    gap (4);
    muteButton.setBounds (take (36));
    gap (12);
    fader.setBounds (take (240));
    gap (8);
    countArea = take (50);

    instrumentBox.setBounds (band.removeFromLeft (juce::jmin (150, band.getWidth())));
    band.removeFromLeft (juce::jmin (8, band.getWidth()));
    nameEditor.setBounds (band);
}

//==============================================================================
SongEditorScreen::SubRow::SubRow (SongEditorScreen& e, int t, int s) :
    editor (e),
    trackIndex (t),
    subIndex (s),
    regionsButton (IconButton::edit, Palette::control, utf8 (u8"Editar o áudio: marcar trechos de ênfase (solo, efeito) com ganho próprio")),
    removeButton (IconButton::remove, Palette::control, "Remover sub-faixa")
{
    auto& sb = sub();

    SongEditorScreen::setupTextField (nameEditor, "Nome da sub-faixa");
    installUpperCaseFilter (nameEditor);
    nameEditor.setText (toUpperPortuguese (sb.name), false);
    nameEditor.onTextChange = [this]
    {
        sub().name = nameEditor.getText();
        editor.markChanged();
    };

    fileButton.setButtonText (fileButtonText (sb.file));

    if (sb.file.isEmpty())
        fileButton.setTooltip ("Nenhum arquivo");
    else if (isInRecordingsFolder (sb.file))
        fileButton.setTooltip (recordedFileLabel (sb.file) + utf8 (u8". Para editar ou regravar, use o botão \"Editar\".") + utf8 (u8"\nClique aqui para trocar por outro arquivo de áudio."));
    else
        fileButton.setTooltip (sb.file);

    // An empty path fails the test too, so a sub-track with no file chosen gets the same light red
    // text as one whose file is gone.
    if (! fileExists (sb.file))
        fileButton.setColour (juce::TextButton::textColourOffId, missingFileColour());

    fileButton.onClick = [this]
    { editor.chooseSubFile (trackIndex, subIndex); };

    const int index = categoryIndex (editor.editedSong.tracks[(size_t) trackIndex].instrument);
    // Both branches give an alpha of 204 (0xcc), slightly fainter than the track's own fader; the
    // literal is the slate used for unknown instruments with that alpha.
    SongEditorScreen::setupRowFader (fader, index < (int) getInstrumentKeywordTable().size() ? colour().withAlpha ((juce::uint8) 204) : juce::Colour (0xcc64748b));
    fader.setValue (sb.volume, juce::dontSendNotification);
    fader.onValueChange = [this]
    {
        sub().volume = (float) fader.getValue();
        editor.markChanged();
    };

    styleToggleButton (muteButton, Palette::amber);
    styleToggleButton (soloButton, Palette::sky);
    styleToggleButton (monitorButton, Palette::cyan);
    muteButton.setToggleState (sb.mute, juce::dontSendNotification);
    soloButton.setToggleState (sb.solo, juce::dontSendNotification);
    monitorButton.setToggleState (sb.monitor, juce::dontSendNotification);
    monitorButton.setTooltip (utf8 (u8"F = Fone/retorno: sai só no fone dos músicos (click, regência, guia) e NUNCA no PA"));
    muteButton.onClick = [this]
    {
        sub().mute = muteButton.getToggleState();
        editor.markChanged();
    };
    soloButton.onClick = [this]
    {
        sub().solo = soloButton.getToggleState();
        editor.markChanged();
    };
    monitorButton.onClick = [this]
    {
        sub().monitor = monitorButton.getToggleState();
        editor.markChanged();
    };

    // Editing needs audio on disk, while fileButton stays usable so that a missing file can be
    // replaced. The disk is checked here, as the row is built, not at each click.
    editButton.setEnabled (fileExists (sb.file));
    editButton.setTooltip (utf8 (u8"Editar o áudio na onda (silenciar, fades, volume, mover, regravar um trecho)"));
    editButton.onClick = [this]
    { editor.recordTrack (trackIndex, subIndex); };

    const int count = (int) sb.regions.size();
    // Three regions give "Regiões (3)" on a faint yellow icon button, none gives the bare word on
    // the normal colour. Both are worked out from the count at construction.
    regionsButton.setLabel (count == 0 ? utf8 (u8"Regiões") : utf8 (u8"Regiões (") + juce::String (count) + ")");
    regionsButton.setIcon (IconButton::edit, count == 0 ? Palette::control : Palette::yellow.withAlpha ((juce::uint8) 89));
    regionsButton.onClick = [this]
    { editor.openRegionEditor (trackIndex, subIndex); };

    moveButton.setTooltip (utf8 (u8"Mover esta sub-faixa para outra faixa, ou transformar em faixa própria (pasta)"));
    moveButton.onClick = [this]
    { editor.showSubMenu (trackIndex, subIndex, &moveButton); };

    // Removes at once, without the question a track removal asks. Later sub-tracks move down by
    // one: after erasing index 1 of three, the old index 2 is at 1 while its row still holds 2,
    // hence the rebuild.
    removeButton.onClick = [this]
    {
        auto& subs = editor.editedSong.tracks[(size_t) trackIndex].subs;

        if (juce::isPositiveAndBelow (subIndex, (int) subs.size()))
        {
            subs.erase (subs.begin() + subIndex);
            editor.markChanged();
            editor.scheduleRebuildRows();
        }
    };

    for (auto* c : std::initializer_list<juce::Component*> { &nameEditor, &fileButton, &fader, &muteButton, &soloButton, &monitorButton, &moveButton, &editButton, &regionsButton, &removeButton })
        addAndMakeVisible (c);
}

// Recordings are tested before ordinary paths so that they show their label instead of a file
// name. Another absolute path is cut to its last part, and a relative one is shown unchanged
// because juce::File should not be built from it.
juce::String SongEditorScreen::SubRow::fileButtonText (const juce::String& path)
{
    if (path.isEmpty())
        return "Escolher arquivo...";

    if (isInRecordingsFolder (path))
        return recordedFileLabel (path);

    return juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : path;
}

juce::Colour SongEditorScreen::SubRow::colour() const
{
    // A sub-track has no colour of its own; it is looked up from the parent track's instrument on
    // each call.
    return instrumentColour (editor.editedSong.tracks[(size_t) trackIndex].instrument);
}

void SongEditorScreen::SubRow::paint (juce::Graphics& g)
{
    const auto c = colour();
    const float h = (float) getHeight();
    g.setColour (c.withAlpha ((juce::uint8) 128));
    // Draws the tree connector: a vertical line over the full height, which meets that of an
    // adjoining sub-row, and a branch at mid-height from x = 22 to 40, just short of the panel at
    // 46.
    g.fillRect (22.0f, 0.0f, 2.0f, h);
    g.fillRect (22.0f, h / 2.0f - 1.0f, 18.0f, 2.0f);
    g.setColour (Palette::panel.interpolatedWith (c, 0.05f));
    g.fillRoundedRectangle (46.0f, 2.0f, (float) getWidth() - 46.0f, h - 4.0f, 8.0f);
}

void SongEditorScreen::SubRow::resized()
{
    // The 46 trimmed here matches the panel's left edge in paint(), keeping controls off the
    // connector lines; change both together.
    auto band = getLocalBounds().withTrimmedLeft (46).reduced (12, 6);
    auto take = [&band] (int width)
    { return band.removeFromRight (juce::jmin (width, juce::jmax (0, band.getWidth()))); };
    auto gap = [&band] (int width)
    { band.removeFromRight (juce::jmin (width, juce::jmax (0, band.getWidth()))); };

    removeButton.setBounds (take (36));
    gap (12);
    moveButton.setBounds (take (88));
    gap (12);
    regionsButton.setBounds (take (118));
    gap (6);
    editButton.setBounds (take (70));
    gap (12);
    monitorButton.setBounds (take (36));
    gap (4);
    soloButton.setBounds (take (36));
    gap (4);
    muteButton.setBounds (take (36));
    gap (12);
    fader.setBounds (take (200));
    // Left empty: 58 equals the 8 pixel gap plus the 50 pixel count area that a track row has
    // beside its fader.
    gap (58);

    // The file button gets at most half of what is left, so a long row cannot starve the name. At
    // 1200 pixels 390 remain: 195 for the file, 8 for the gap and 187 for the name.
    const int fileWidth = juce::jmin (300, band.getWidth() / 2);
    fileButton.setBounds (band.removeFromRight (fileWidth));
    band.removeFromRight (juce::jmin (8, band.getWidth()));
    nameEditor.setBounds (band);
}

} // namespace tra
