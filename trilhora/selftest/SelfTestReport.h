// The self-test's report: one "OK   " or "FAIL " line per check in run order, information
// lines that change nothing, and the final "RESULTADO: OK" or "RESULTADO: FALHOU".
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

class SelfTestReport
{
public:
    /** The run's overall flag, true at the start: a failed check clears it for good. */
    explicit SelfTestReport (bool& overall) :
        passed (overall) {}

    /** Appends the check's line; a failure clears the overall flag. */
    void recordCheck (bool ok, const juce::String& description);

    /** Appends an information line (five blanks in front). */
    void addInformation (const juce::String& text);

    /** Appends a line as it stands, at the left margin (a note that is neither a check nor an
        information line, and changes nothing). */
    void addNote (const juce::String& text);

    /** The lines so far (LF line ends). */
    const juce::String& getText() const noexcept { return text; }

    /** The lines and the final line. */
    juce::String finalText() const;

private:
    juce::String text;
    bool& passed;
};

} // namespace tra
