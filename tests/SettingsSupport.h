// A settings store in a temporary folder, shaped like the program's (XML, ".settings").
#pragma once

#include "TestSupport.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tra::test
{

struct TempSettings
{
    TempSettings()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Trilhora";
        options.filenameSuffix = ".settings";
        options.folderName = folder.folder.getFullPathName();
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = 3000;
        properties.setStorageParameters (options);
    }

    juce::PropertiesFile& user() { return *properties.getUserSettings(); }

    TempFolder folder;
    juce::ApplicationProperties properties;
};

} // namespace tra::test
