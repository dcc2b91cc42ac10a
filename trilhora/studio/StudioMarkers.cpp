// Markers in the studio: adding (from the timeline or key M), the text menu, the marker's own
// menu (rename, go to, move to the play head, select to the next one, delete). Menus hold a
// marker's id, so a marker removed meanwhile is simply not found.
#include "common/input/AudioReaders.h"
#include "trilhora/studio/RecordStudio.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/Dialogs.h"

namespace tra
{

// Gives the marker's place in the list as it stands now, or -1 when the id is not there. The place
// goes stale at the next sort or removal, so code that answers later keeps the id and searches
// again.
int RecordStudio::findMarker (const juce::String& id) const
{
    for (size_t i = 0; i < song.markers.size(); ++i)
        if (song.markers[i].id == id)
            return (int) i;

    return -1;
}

void RecordStudio::markersChanged()
{
    // Sorting comes before the hand-over, so the timeline gets the list in its final order. The
    // search for the next marker in markerMenuChosen stops at the first later one and relies on
    // that order.
    song.sortMarkers();
    timeline.setMarkers (song.markers);

    handSongOn();
}

void RecordStudio::addMarker (double time, const juce::String& text)
{
    Marker marker;
    marker.id = createUniqueId();
    marker.time = juce::jmax (0.0, time);
    marker.text = toUpperPortuguese (text.trim());

    // The text is trimmed first, so one made only of spaces also gets a numbered name. The size is
    // read before the marker goes in: with two markers in the list, the new one is number 3.
    if (marker.text.isEmpty())
        marker.text = juce::String::fromUTF8 (u8"Marcação ") + juce::String ((int) song.markers.size() + 1);

    song.markers.push_back (marker);
    markersChanged();
    statusText = juce::String::fromUTF8 (u8"Marcação ") + marker.text + " em " + formatTime (marker.time);
}

void RecordStudio::newMarkerAt (double time)
{
    // The time is fixed before the menu opens, so the marker lands where it was asked for even if
    // the play head moves on while the user chooses.
    const double at = snapToBarNearest (time);
    juce::Component::SafePointer<RecordStudio> safe (this);

    chooseMarkerText ([safe, at] (const juce::String& text)
                      {
                          if (safe != nullptr)
                              safe->addMarker (at, text); },
                      {});
}

void RecordStudio::chooseMarkerText (std::function<void (const juce::String&)> callback, const juce::String& currentText)
{
    const auto names = getMarkerNameSuggestions();
    const auto current = toUpperPortuguese (currentText);

    juce::PopupMenu menu;
    menu.addSectionHeader (currentText.isNotEmpty() ? "TROCAR O TEXTO" : juce::String::fromUTF8 (u8"NOVA MARCAÇÃO"));

    for (int i = 0; i < names.size(); ++i)
    {
        const auto name = toUpperPortuguese (names[i]);
        // Item numbers start at 1 because a popup menu answers 0 when it is dismissed.
        menu.addItem (i + 1, name, true, name == current);
    }

    menu.addSeparator();
    // The free text entry has a number far from the suggestions. markerTextChosen tests the
    // suggestion range first, so the list has to stay shorter than 1000 names.
    menu.addItem (1000, "Outro texto...");

    juce::Component::SafePointer<RecordStudio> safe (this);
    auto flag = alive;
    menu.showMenuAsync (juce::PopupMenu::Options(), [safe, flag, currentText, callback] (int item)
                        {
                            if (flag->load() && safe != nullptr)
                                safe->markerTextChosen (item, currentText, callback); });
}

// Turns the item number back into a name from a freshly fetched suggestion list: item 3 is
// names[2]. This needs the list to have the same order as when the menu was built.
void RecordStudio::markerTextChosen (int item, const juce::String& currentText, std::function<void (const juce::String&)> callback)
{
    const auto names = getMarkerNameSuggestions();

    if (item >= 1 && item <= names.size())
    {
        if (callback)
            callback (toUpperPortuguese (names[item - 1]));

        return;
    }

    // A dismissed menu ends here without running the callback, so nothing is added or renamed.
    if (item != 1000)
        return;

    auto flag = alive;
    promptForText (juce::String::fromUTF8 (u8"Marcação"), juce::String::fromUTF8 (u8"Texto da marcação:"), currentText, [flag, callback] (const juce::String& text)
                   {
                       if (flag->load() && callback)
                           callback (toUpperPortuguese (text)); });
}

void RecordStudio::showMarkerMenu (int markerIndex)
{
    if (markerIndex < 0 || markerIndex >= (int) song.markers.size())
        return;

    const auto& marker = song.markers[(size_t) markerIndex];
    // The id is copied out because the reference into the vector may no longer hold when the menu
    // answers.
    const auto id = marker.id;

    juce::PopupMenu menu;
    menu.addSectionHeader (toUpperPortuguese (marker.text) + "  (" + formatTime (marker.time) + ")");
    menu.addItem (1, "Trocar o texto...");
    menu.addItem (2, juce::String::fromUTF8 (u8"Ir para esta marcação"));
    // Items 3 and 5 are greyed out during a recording, and markerMenuChosen tests again, as the
    // state can change while the menu is open.
    menu.addItem (3, juce::String::fromUTF8 (u8"Mover para o ponto atual (cabeçote)"), ! recording);
    menu.addItem (5, juce::String::fromUTF8 (u8"Selecionar até a próxima marcação"), ! recording);
    menu.addSeparator();
    menu.addItem (4, juce::String::fromUTF8 (u8"Excluir marcação"));

    juce::Component::SafePointer<RecordStudio> safe (this);
    auto flag = alive;
    menu.showMenuAsync (juce::PopupMenu::Options(), [safe, flag, id] (int item)
                        {
                            if (flag->load() && safe != nullptr)
                                safe->markerMenuChosen (id, item); });
}

void RecordStudio::markerMenuChosen (const juce::String& markerId, int item)
{
    const int index = findMarker (markerId);

    if (index < 0)
        return;

    auto& engine = getEngine();
    // A copy, so the time and text stay as they were when the item was chosen, whatever the cases
    // below do to the list.
    const auto marker = song.markers[(size_t) index];
    juce::Component::SafePointer<RecordStudio> safe (this);

    // Holds the id instead of the index, since the confirmation may be answered after the list has
    // changed. If the marker has gone by then, the erase removes nothing.
    auto removeMarker = [safe, markerId]
    {
        if (safe == nullptr)
            return;

        auto& markers = safe->song.markers;
        markers.erase (std::remove_if (markers.begin(), markers.end(), [&markerId] (const Marker& m)
                                       { return m.id == markerId; }),
                       markers.end());
        safe->markersChanged();
    };

    switch (item)
    {
        case 1:
            chooseMarkerText ([safe, markerId] (const juce::String& text)
                              {
                                  if (safe == nullptr)
                                      return;

                                  // The text arrives later, when other markers may have been
                                  // added, sorted or removed, so the index found above cannot be
                                  // used here.
                                  const int i = safe->findMarker (markerId);

                                  if (i < 0)
                                      return;

                                  safe->song.markers[(size_t) i].text = text;
                                  safe->markersChanged(); },
                              marker.text);
            break;

        case 2:
            if (! recording)
                engine.seek (marker.time);
            break;

        case 3:
            if (! recording)
            {
                // The index is still good here, as nothing has touched the list since the search.
                // The sort in markersChanged may then move the marker to another place.
                song.markers[(size_t) index].time = engine.getPosition();
                markersChanged();
            }
            break;

        case 5:
        {
            if (recording)
                break;

            double end = timeline.getTotalLength();

            for (const auto& m : song.markers)
            {
                // The margin skips the marker itself and others practically on top of it. From
                // 12.0, with markers at 12.005 and 20.0, the selection ends at 20.0. After the
                // last marker it runs to the end of the timeline.
                if (m.time > marker.time + 0.01)
                {
                    end = m.time;
                    break;
                }
            }

            if (auto* sub = currentSub(); sub != nullptr && juce::File::isAbsolutePath (sub->file))
            {
                auto reader = common::openAudioReader (engine.getFormatManager(), juce::File (sub->file));

                // Ends the selection where the sub-track's audio ends, but no sooner than half a
                // second after the marker and no later than the next one. Marker at 10 and next at
                // 30: a file of 18 s gives 18, a file of 8 s gives 10.5.
                if (reader != nullptr && reader->sampleRate > 0.0)
                    end = juce::jmin (end, juce::jmax ((double) reader->lengthInSamples / reader->sampleRate, marker.time + 0.5));
            }

            setSelection (marker.time, end);
            engine.seek (marker.time);
            break;
        }

        case 4:
            if (marker.lyrics.trim().isNotEmpty())
                confirmYesNo (juce::String::fromUTF8 (u8"Excluir marcação"),
                              juce::String::fromUTF8 (u8"Esta marcação tem letra. Excluir a marcação e a letra dela?"),
                              removeMarker);
            else
                removeMarker();
            break;

        default:
            break;
    }
}

} // namespace tra
