// The studio on a really full disk: a small tmpfs of the test's own (tests/support/run-on-small-disk.sh
// gives it in TRA_SMALL_DISK) holds the song's recordings folder. A take that fits but whose
// sub-track with it does not is kept, and the message and the status say the disk is full.
#include "StudioTestSupport.h"

namespace tra::test
{

TEST (StudioFullDisk, ATakeWhoseSubTrackDoesNotFitSaysTheDiskIsFull)
{
    const auto disk = smallDiskFolder();

    if (disk == juce::File())
        GTEST_SKIP() << "no small disk: run through tests/support/run-on-small-disk.sh";

    StudioRig rig;
    currentVsFolderOverride = disk.getChildFile ("VS").getFullPathName();
    ASSERT_TRUE (disk.getChildFile ("VS").createDirectory());
    auto& studio = rig.open (rig.song(), 0, 0);
    const auto base = subFile (studio.getSong(), 0, 0);

    // 1 s of mono take (144000 bytes) fits on the 1 MiB disk; the 8 s sub-track with it does not.
    rig.recordTake (1.0, 1.0, [] (int, juce::int64)
                    { return 0.5f; });

    const auto kept = expectUnsavedTake (rig, utf8 (u8"Disco cheio: não há espaço para salvar a gravação."), base);
    EXPECT_EQ (readTake (kept).getNumSamples(), 48000);
    EXPECT_TRUE (rig.changes.empty());
}

} // namespace tra::test
