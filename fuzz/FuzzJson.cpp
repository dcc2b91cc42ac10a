// The one JSON parser every reader goes through: no input makes it nest past its limit or use
// more stack for a deeper text, and what it accepts is a value tree within the limit.
#include "FuzzSupport.h"
#include "common/input/Json.h"

#include <cstdlib>
#include <vector>

namespace
{
/** Checks, at every event, the nesting seen so far and how far below the parse's entry the
    stack has grown. A parser that recursed per level would grow it with the text's depth. */
struct Probe final : common::JsonEvents
{
    Probe (int maxDepth, const char* entry) :
        limit (maxDepth), base (entry) {}

    bool check()
    {
        const auto* here = static_cast<const char*> (__builtin_frame_address (0));
        const auto used = base > here ? (size_t) (base - here) : (size_t) (here - base);

        // 256 KiB is far beyond a constant-stack parse (sanitizers included) and far below
        // what 60,000 levels of recursion would take.
        if (depth > limit || used > 256 * 1024)
            std::abort();

        return true;
    }

    bool open()
    {
        ++depth;
        return check();
    }
    bool close()
    {
        --depth;
        return check();
    }

    bool null() override { return check(); }
    bool boolean (bool) override { return check(); }
    bool integer (juce::int64) override { return check(); }
    bool number (double) override { return check(); }
    bool string (const char*, size_t) override { return check(); }
    bool startObject() override { return open(); }
    bool key (const char*, size_t) override { return check(); }
    bool endObject() override { return close(); }
    bool startArray() override { return open(); }
    bool endArray() override { return close(); }
    bool restart() override
    {
        depth = 0;
        return true;
    }

    const int limit;
    const char* const base;
    int depth = 0;
};

/** The deepest nesting of arrays and objects in a value tree, walked without recursion. */
int treeDepth (const juce::var& root)
{
    std::vector<std::pair<const juce::var*, int>> work { { &root, 0 } };
    int deepest = 0;

    while (! work.empty())
    {
        const auto [value, level] = work.back();
        work.pop_back();

        if (auto* array = value->getArray())
        {
            deepest = juce::jmax (deepest, level + 1);

            for (const auto& element : *array)
                work.push_back ({ &element, level + 1 });
        }
        else if (auto* object = value->getDynamicObject())
        {
            deepest = juce::jmax (deepest, level + 1);

            for (const auto& property : object->getProperties())
                work.push_back ({ &property.value, level + 1 });
        }
    }

    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = fuzz::text (data, size);

    for (const int limit : { common::jsonDepthLimit, 16, 2 })
    {
        Probe probe (limit, static_cast<const char*> (__builtin_frame_address (0)));
        juce::ignoreUnused (common::parseJsonEvents (text.toRawUTF8(), probe, limit));

        juce::var value;

        if (common::parseJson (text, value, limit).wasOk() && treeDepth (value) > limit)
            std::abort();
    }

    return 0;
}
