// The library file read straight into the records gives what the juce::var path gives
// (common::parseJson, then Song::fromVar, Show::fromVar and Cifra::fromVar), for ordinary files
// and for every odd shape the reading rules cover.
#include "RecordsEqual.h"
#include "TestSupport.h"
#include "common/input/Json.h"
#include "trilhora/model/LibraryReader.h"

#include <gtest/gtest.h>

namespace
{
// The String constructor for plain char text expects ASCII, so the UTF-8 sources are decoded
// explicitly.
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// What one reading of a library text gave; both paths fill the same shape so that they can be
// compared.
struct Lists
{
    std::vector<tra::Song> songs;
    std::vector<tra::Show> shows;
    std::vector<tra::Cifra> cifras;
    bool ok = false;
};

// The reference path: parses the whole text into a juce::var tree, then converts it list by list.
// A root that is not an object counts as failed and leaves the lists empty.
Lists throughVars (const juce::String& text)
{
    Lists lists;
    juce::var root;
    lists.ok = common::parseJson (text, root).wasOk() && root.isObject();

    if (! lists.ok)
        return lists;

    // The number picks the record type for the list. A missing key or a value that is not an array
    // yields a null array pointer and adds nothing; elements of odd types still go to fromVar,
    // which decides what becomes of them.
    for (const auto& [key, read] : { std::pair<const char*, int> { "songs", 0 }, { "shows", 1 }, { "cifras", 2 } })
        if (auto* array = root[key].getArray())
            for (const auto& element : *array)
            {
                if (read == 0)
                    lists.songs.push_back (tra::Song::fromVar (element));
                if (read == 1)
                    lists.shows.push_back (tra::Show::fromVar (element));
                if (read == 2)
                    lists.cifras.push_back (tra::Cifra::fromVar (element));
            }

    return lists;
}

// The path under test: the text goes straight into the records, with no var tree. The blank flag
// is dropped here and checked in the last test.
Lists direct (const juce::String& text)
{
    Lists lists;
    bool blank = false;
    lists.ok = tra::readLibraryJson (text.toRawUTF8(), lists.songs, lists.shows, lists.cifras, blank);
    return lists;
}
} // namespace

TEST (ModelLibraryReader, ReadsExactlyAsTheVarPath)
{
    const char* texts[] = {
        // An ordinary song, show and chart, as the writer lays them out.
        u8R"({"app":"TRILHORA","version":1,"songs":[{"id":"s1","title":"Canção","artist":"Ana","style":"Forró","producer":"P",
            "key":"G","notes":"n","lyrics":"l\nl2","bpm":96.5,"beatsPerBar":3,"beatUnit":8,"clickOffsetMs":12.25,"durationSec":200.0,
            "bpmChecked":true,"created":true,"tracks":[{"id":"t1","name":"Base","instrument":"Baixo","volume":0.800000011920929,
            "mute":false,"solo":true,"subs":[{"id":"u1","name":"Baixo 1","file":"/m/b.wav","volume":0.5,"mute":true,"solo":false,
            "monitor":false,"regions":[{"id":"r1","name":"Solo","start":30.0,"end":45.5,"gainDb":3.0,"fadeMs":80.0}]}],
            "midi":"/m/a.mid","plugin":"/p.vst3"}],"markers":[{"id":"m2","text":"B","time":30.0},{"id":"m1","text":"A","time":10.0,
            "lyrics":"x","chords":"G  D","partChords":"| A |"}]}],
            "shows":[{"id":"h","name":"Show","date":"d","venue":"v","notices":"a","thanks":"b","blocks":[{"id":"b","name":"B","songs":["s1",7]}]}],
            "cifras":[{"id":"c","title":"T","artist":"A","key":"D","text":"x","songId":"s1","updated":1767225600123}]})",
        // Missing ids, defaults, clamps, dropped regions, the tempo migration, the click default.
        u8R"({"songs":[{},{"bpm":120,"tracks":[{"name":"Bateria 95 bpm","subs":[{"name":"Click"},{"name":"Click","monitor":false},
            {"name":"x","regions":[{"start":3,"end":4},{"start":12,"end":12},{"start":5,"end":1},7,[]]}]}],
            "markers":[{"time":-2.5,"id":"a"},{"time":"3","id":"b"},{"time":null,"id":"c"},{"time":1e999,"id":"d"},5]}]})",
        // Every kind of value where a text, a number, a flag or a list belongs.
        u8R"({"songs":[{"id":7,"title":12.5,"artist":true,"style":null,"producer":{},"key":[],"notes":-3,"lyrics":9007199254740993,
            "bpm":"88.5","beatsPerBar":"7","beatUnit":2.9,"clickOffsetMs":true,"durationSec":{},"created":"1","tracks":{"a":1},
            "markers":"nenhum"},{"bpm":[1],"beatsPerBar":{},"created":[],"tracks":[5,"x",{"volume":"0.25","mute":"true","solo":1,
            "subs":[{"volume":{},"mute":[],"monitor":null}]}]}]})",
        // Repeated keys: the last value counts; unknown keys and whole subtrees are passed over.
        u8R"({"songs":[{"title":"a","title":"b","tracks":[{"name":"t"}],"tracks":[],"markers":[{"id":"x"}],"markers":5,
            "extra":{"deep":[[[[{"tracks":[1]}]]]]},"bpmChecked":null}],"songs":[{"title":"segunda","bpmChecked":false}],
            "outra":[1,2,{"songs":[]}],"shows":[[1],"x",{"blocks":[{"songs":"a"},{"id":"b","songs":[null,true,1.5]}]}],
            "cifras":[1,{"updated":"12"},{"updated":12.7}]})",
        // Keys in reverse and shuffled order, after and between keys nobody reads.
        u8R"({"x":"y","songs":[{"markers":[{"time":2,"text":"B","id":"m"}],"tracks":[{"subs":[{"regions":[{"fadeMs":5,"end":2,"start":1}],
            "monitor":true,"file":"/f.wav","q":"w","name":"S","id":"u"}],"name":"T","id":"t","volume":0.5}],"bpmChecked":true,"created":true,
            "durationSec":9,"bpm":100,"lyrics":"l","notes":"n","key":"A","producer":"p","style":"s","artist":"a","title":"t","id":"s"},
            {"title":"t2","zz":"skipped","id":"s2","title":"t3","artist":"a2"}]})",
        // Lists that are not lists, and escapes the writer leaves.
        u8R"({"songs":{"a":1},"shows":7,"cifras":null})",
        u8R"({"songs":[{"title":"bell\a here","artist":"\ud83d\ude00 \ud83d","notes":"\u00e9\"\\"}]})",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        const auto source = u (text);
        const auto expected = throughVars (source);
        const auto got = direct (source);
        // Asserted before the comparison, because two failed reads would have equal, empty lists.
        ASSERT_TRUE (expected.ok);
        ASSERT_TRUE (got.ok);
        EXPECT_TRUE (tra::test::sameRecords (expected.songs, got.songs));
        EXPECT_TRUE (tra::test::sameRecords (expected.shows, got.shows));
        EXPECT_TRUE (tra::test::sameRecords (expected.cifras, got.cifras));
    }
}

TEST (ModelLibraryReader, RefusesWhatIsNotALibrary)
{
    // In turn: a root that is an array, an object left open, an array broken off after a comma,
    // 70,000 nested arrays, and nesting hidden behind a quote. The deep ones must be refused
    // without running out of stack, which would end the whole test program.
    for (const auto& text : { juce::String ("[]"), juce::String ("{"), juce::String ("{\"songs\":[1,}"), "{\"songs\":" + juce::String::repeatedString ("[", 70000), tra::test::quoteSwallowingJson ("{\"songs\":") })
    {
        // Cut short, as the nested texts would flood the failure message.
        SCOPED_TRACE (text.substring (0, 20));
        auto got = direct (text);
        EXPECT_FALSE (got.ok);
        // A refusal leaves no half-read records behind.
        EXPECT_TRUE (got.songs.empty() && got.shows.empty() && got.cifras.empty());
    }

    std::vector<tra::Song> songs;
    std::vector<tra::Show> shows;
    std::vector<tra::Cifra> cifras;
    bool blank = false;
    // White space alone is refused as well, but with the blank flag set, which lets a caller tell
    // an empty file from a damaged one. The flag starts false, so the true must come from the
    // call.
    EXPECT_FALSE (tra::readLibraryJson (" \r\n ", songs, shows, cifras, blank));
    EXPECT_TRUE (blank);
}
