// Show and chord-chart records: reading rules and the JSON form.
#include "trilhora/model/Show.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

TEST (ModelShowJson, ReadsBlocksWithNewIdsAndTextSongIds)
{
    // The three entries stand for a normal block, one whose songs value is not an array, and one
    // that is not an object. None is dropped.
    const auto show = tra::Show::fromVar (juce::JSON::parse (R"({ "name": "Sexta",
        "blocks": [ { "name": "Abertura", "songs": [ "a", 7 ] }, { "id": "b2", "songs": "nope" }, 3 ] })"));

    EXPECT_EQ (show.id.length(), 32);
    ASSERT_EQ (show.blocks.size(), 3u);
    EXPECT_EQ (show.blocks[0].id.length(), 32);
    // The number 7 becomes the text "7", as song ids are texts.
    EXPECT_EQ (show.blocks[0].songs.joinIntoString ("|"), "a|7");
    EXPECT_EQ (show.blocks[1].id, "b2");
    EXPECT_TRUE (show.blocks[1].songs.isEmpty());
    EXPECT_EQ (show.blocks[2].id.length(), 32); // not an object: defaults and a new id
    // Both songs come from the first block; the other two blocks add none.
    EXPECT_EQ (show.countSongs(), 2);

    const auto kept = tra::Show::fromVar (juce::JSON::parse (R"({ "id": "x", "blocks": [ { "id": "y" } ] })"));
    EXPECT_EQ (kept.id, "x");
    EXPECT_EQ (kept.blocks[0].id, "y");
}

TEST (ModelShowJson, WritesEveryListEvenWhenEmpty)
{
    tra::Show show;
    show.id = "s";
    // The single-line form makes the key order and the empty values visible in one comparison.
    EXPECT_EQ (juce::JSON::toString (tra::Show::toVar (show), true),
               R"({"id": "s", "name": "", "date": "", "venue": "", "notices": "", "thanks": "", "blocks": []})");

    show.blocks.push_back ({ "b", "Bloco", {} });
    show.blocks.push_back ({ "c", "Bis", { "x", "y", "x" } });
    EXPECT_EQ (juce::JSON::toString (tra::Show::toVar (show)["blocks"], true),
               R"([{"id": "b", "name": "Bloco", "songs": []}, {"id": "c", "name": "Bis", "songs": ["x", "y", "x"]}])");
    // The count is of entries, not of distinct songs: x, y and x again make 3, and the empty block
    // adds 0.
    EXPECT_EQ (show.countSongs(), 3);
}

TEST (ModelShowJson, CifraOptionalKeysAndLargeTimestamp)
{
    tra::Cifra cifra;
    cifra.id = "c";
    cifra.title = "Asa Branca";
    cifra.text = "[Intro] G D";
    // Empty artist, key and songId leave no key behind, while updated is written even at 0.
    EXPECT_EQ (tra::test::keysOf (tra::Cifra::toVar (cifra)).joinIntoString (","), "id,title,text,updated");

    cifra.artist = "Luiz";
    cifra.key = "G";
    cifra.songId = "song";
    // Too large for 32 bits, so a narrowed count would fail the checks below.
    cifra.updated = 1767173000123LL;
    const auto text = juce::JSON::toString (tra::Cifra::toVar (cifra));
    EXPECT_TRUE (text.contains ("1767173000123")) << text;

    const auto parsed = juce::JSON::parse (text);
    // Once filled, the optional keys stand at their fixed places among the others, not at the end.
    EXPECT_EQ (tra::test::keysOf (parsed).joinIntoString (","), "id,title,artist,key,text,songId,updated");

    const auto back = tra::Cifra::fromVar (parsed);
    EXPECT_EQ (back.updated, 1767173000123LL);
    EXPECT_EQ (back.artist, "Luiz");
    EXPECT_EQ (back.songId, "song");

    // A millisecond count one above a double's exact range still reads exactly.
    EXPECT_EQ (tra::Cifra::fromVar (juce::JSON::parse (R"({ "updated": 9007199254740993 })")).updated, 9007199254740993LL);
    // A missing time reads as 0.
    EXPECT_EQ (tra::Cifra::fromVar (juce::JSON::parse ("{}")).updated, 0);
}
