/*
 * On Linux, GIO's success counts only if the path is also gone afterwards; a missing file is
 * refused at the start.
 */
#include "common/platform/Trash.h"

#if JUCE_LINUX
    #include <gio/gio.h>
#endif

namespace common
{

bool moveToTrash (const juce::File& file)
{
    if (! file.exists())
        return false;

#if JUCE_LINUX
    GFile* handle = g_file_new_for_path (file.getFullPathName().toRawUTF8());
    GError* error = nullptr;
    const bool ok = g_file_trash (handle, nullptr, &error) != FALSE;

    // Set only on failure, and then ours to free.
    if (error != nullptr)
        g_error_free (error);

    g_object_unref (handle);
    return ok && ! file.exists();
#else
    return file.moveToTrash();
#endif
}

} // namespace common
