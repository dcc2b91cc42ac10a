/*
 * Writes a properties file as XML through replaceFileOwnerOnly, either on request or after a
 * delay. The saver listens for changes, restarts its timer on each one, and saves when the timer
 * fires or the saver is destroyed. The settings object is held by reference and must outlive the
 * saver.
 */
#include "common/input/OwnerOnlySettings.h"
#include "common/input/SavedFiles.h"

namespace common
{

bool saveSettingsOwnerOnly (juce::PropertiesFile& settings)
{
    const juce::ScopedLock lock (settings.getLock());

    if (! settings.needsToBeSaved())
        return true;

    // The framework's own XML form, so that it reads the file back as ever.
    juce::XmlElement document ("PROPERTIES");
    const auto& values = settings.getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement ("VALUE");
        element->setAttribute ("name", values.getAllKeys()[i]);

        // A value that parses as XML is nested as an element, while plain text such as 12 goes
        // into the val attribute.
        if (auto child = juce::parseXML (values.getAllValues()[i]))
            element->addChildElement (child.release());
        else
            element->setAttribute ("val", values.getAllValues()[i]);
    }

    const auto text = document.toString();

    if (! replaceFileOwnerOnly (settings.getFile(), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())))
        return false;

    // Cleared only after a successful write, so a failed save stays pending for the next attempt.
    settings.setNeedsToBeSaved (false);
    return true;
}

juce::PropertiesFile::Options withoutOwnDelayedSave (juce::PropertiesFile::Options options)
{
    // A negative delay turns the framework's timer off.
    options.millisecondsBeforeSaving = -1;
    return options;
}

OwnerOnlySettingsSaver::OwnerOnlySettingsSaver (juce::PropertiesFile& file, int delay) :
    settings (file), delayMs (juce::jmax (0, delay))
{
    settings.addChangeListener (this);
}

OwnerOnlySettingsSaver::~OwnerOnlySettingsSaver()
{
    // Listening ends first, so no change can restart the timer before the last save.
    settings.removeChangeListener (this);
    stopTimer();
    saveSettingsOwnerOnly (settings);
}

void OwnerOnlySettingsSaver::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (settings.needsToBeSaved())
        startTimer (juce::jmax (1, delayMs)); // each change starts the wait again
}

void OwnerOnlySettingsSaver::timerCallback()
{
    stopTimer();
    saveSettingsOwnerOnly (settings);
}

} // namespace common
