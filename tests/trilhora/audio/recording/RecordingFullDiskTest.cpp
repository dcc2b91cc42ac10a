// Takes on a really full disk: a small tmpfs of the test's own (tests/support/run-on-small-disk.sh
// gives it in TRA_SMALL_DISK) that fills before the take, while it records, or with the writer's
// last blocks when it stops, the input rendered faster than real time so the writer's queue holds
// much of the take then. Whatever the point, every whole frame that reached the disk is read back
// by sox as the input's, and the take says how long that is.
#include "PcmSupport.h"
#include "RecordingTestSupport.h"
#include "trilhora/audio/AudioFileTools.h"

namespace tra::test
{

namespace
{
/** Fills the disk of the folder until no more than leave bytes are free (or it is full). */
void fillDisk (const juce::File& folder, juce::int64 leave)
{
    juce::FileOutputStream out (folder.getNonexistentChildFile ("enchimento", ".bin"), 65536);
    juce::HeapBlock<char> zeros (65536, true);

    for (auto free = folder.getBytesFreeOnVolume(); free > leave; free = folder.getBytesFreeOnVolume())
    {
        if (! out.write (zeros, (size_t) juce::jmin ((juce::int64) 65536, free - leave)))
            break;

        out.flush();

        if (out.getStatus().failed())
            break;
    }
}

/** Waits (a bound that only catches a hang) until the file on the disk holds at least bytes. */
bool waitForBytesOnDisk (const juce::File& file, juce::int64 bytes)
{
    for (int i = 0; i < 10000 && file.getSize() < bytes; ++i)
        juce::Thread::sleep (1);

    return file.getSize() >= bytes;
}
} // namespace

TEST (RecordingFullDisk, WhateverReachedTheDiskIsReadBack)
{
    const auto disk = smallDiskFolder();

    if (disk == juce::File())
        GTEST_SKIP() << "no small disk: run through tests/support/run-on-small-disk.sh";

    // Stereo 24-bit frames of 6 bytes: 60000 frames (1.25 s) are 360000 bytes, more than fits in
    // any case below but the first, and less than the writer's queue holds, so none is lost.
    constexpr int frames = 60000;
    const auto rate = 48000.0;

    // The take's stream holds up to this much before it writes: once less than that is missing
    // from the file, the rest reaches the disk only when the take stops.
    constexpr juce::int64 streamBuffer = AudioEngine::recordStreamBufferBytes;
    constexpr juce::int64 allButTheLastBuffer = -2;

    struct Case
    {
        const char* name;
        juce::int64 freeBefore;          // bytes left free before the take (-1: the disk as it is)
        juce::int64 onDiskBeforeFilling; // once the take has this much on the disk, fill it up (-1: never)
        bool diskFull;
    };
    const Case cases[] {
        { "room for the whole take", -1, -1, false },
        { "full before the take starts", 0, -1, true },
        { "fills after the first blocks", 40000, -1, true },
        { "fills half way", 200000, -1, true },
        // Room for two of the stream's buffers and part of a third: the render is over long
        // before, so the disk fills while the writer's queue goes out. (Filling it from here once
        // two buffers are on the disk races the writer, which a busy computer lets finish first.)
        { "fills while the writer's queue goes out", 2 * streamBuffer + 4096, -1, true },
        { "fills with the stream's last buffer, written when the take stops", -1, allButTheLastBuffer, true },
    };

    juce::int64 header = -1; // the header's bytes, from the whole take

    // One case; its failed assertions end that case only.
    const auto run = [&] (const Case& c)
    {
        for (const auto& f : disk.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();

        const auto file = disk.getChildFile ("tomada.wav");

        if (c.freeBefore >= 0)
            fillDisk (disk, c.freeBefore);

        RecordingRig rig (2);
        rig.engine.setRecordInput (0, 2);
        ASSERT_TRUE (rig.engine.startRecording (file, true));
        rig.engine.play();

        // Faster than real time: the writer's queue (65536 frames) takes the take's blocks far
        // quicker than its thread can write them out.
        rig.render (frames, [] (int ch, juce::int64 i)
                    { return exact24 (ch, i); });

        if (c.onDiskBeforeFilling != -1)
        {
            const auto bytes = c.onDiskBeforeFilling >= 0 ? c.onDiskBeforeFilling : header + (juce::int64) frames * 6 - streamBuffer + 1;
            ASSERT_TRUE (waitForBytesOnDisk (file, bytes));
            fillDisk (disk, 0);

            if (c.onDiskBeforeFilling == allButTheLastBuffer)
            {
                EXPECT_FALSE (rig.engine.takeWriteFailed()) << "nothing failed before the take stops";
            }
        }

        const auto take = rig.engine.stopRecording();
        const auto length = juce::roundToInt (take.length * rate);
        const auto size = file.getSize();

        // The last buffer's bytes may all fit in the unused end of the file's last page on the
        // disk (how many the stream holds then depends on how the writer's thread happened to
        // split the take): then the disk never refused a byte and the take is whole.
        if (c.onDiskBeforeFilling == allButTheLastBuffer && ! take.diskFull)
            EXPECT_EQ (length, frames) << "a take the disk took whole";
        else
            EXPECT_EQ (take.diskFull, c.diskFull);

        // Room again for sox's own output.
        for (const auto& f : disk.findChildFiles (juce::File::findFiles, false, "enchimento*"))
            f.deleteFile();

        if (c.freeBefore == -1 && c.onDiskBeforeFilling == -1)
        {
            ASSERT_EQ (length, frames);
            header = size - (juce::int64) frames * 6;
        }

        ASSERT_GE (header, 44);

        if (length == 0)
        {
            // Nothing but perhaps part of the header reached the disk.
            EXPECT_FALSE (take.valid);
            EXPECT_LE (size, header);
            return;
        }

        // The take is as long as the whole frames on the disk, and the file holds nothing else.
        EXPECT_TRUE (take.valid);
        EXPECT_LE (length, frames);
        EXPECT_EQ (size, header + (juce::int64) length * 6) << "every byte past the header is a whole frame";
        EXPECT_EQ (soxi ("-s", file), juce::String (length));
        const auto pcm = soxPcm24 (file);
        ASSERT_EQ (pcm.size(), (size_t) length * 2);
        int wrong = 0;

        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                if (pcm[(size_t) (2 * i + ch)] != pcm24Sample (exact24 (ch, i)))
                    ++wrong;

        EXPECT_EQ (wrong, 0) << "every frame on the disk is the input's, at its own time";

        if (c.onDiskBeforeFilling != -1)
        {
            EXPECT_GE ((juce::int64) length * 6 + header, c.onDiskBeforeFilling < 0 ? header + (juce::int64) frames * 6 - streamBuffer : c.onDiskBeforeFilling)
                << "what was on the disk before it filled stays";
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        run (c);
    }
}

} // namespace tra::test
