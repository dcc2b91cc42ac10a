/*
    A window with several labelled multi-line text fields and "Salvar"/"Cancelar", used for a
    song's band notes and a show's notices and thanks. Asynchronous. Message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tra
{

class TextsDialog : public juce::Component
{
public:
    struct Field
    {
        juce::String label;
        juce::String hint;
        juce::String text;
        float weight = 1.0f;
    };

    using SaveCallback = std::function<void (const juce::StringArray&)>;

    TextsDialog (std::vector<Field> fields, SaveCallback onSave);
    ~TextsDialog() override;

    /** With save true, hands every field's text (trailing white space removed) to onSave; then
        closes the enclosing dialog window. */
    void finish (bool save);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int defaultWidth = 900;
    static constexpr int defaultHeight = 680;

    int getNumFields() const noexcept { return (int) editors.size(); }
    juce::TextEditor& getEditor (int index) { return *editors[(size_t) index]; }
    juce::Label& getCaption (int index) { return *captions[(size_t) index]; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    std::vector<Field> fields;
    SaveCallback onSave;
    std::vector<std::unique_ptr<juce::Label>> captions;
    std::vector<std::unique_ptr<juce::TextEditor>> editors;
    juce::TextButton saveButton { "Salvar" };
    juce::TextButton cancelButton { "Cancelar" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextsDialog)
};

/** Opens a TextsDialog in its own modal dialog window, centred on the parent when it is showing. */
void showTextsDialog (const juce::String& title, std::vector<TextsDialog::Field> fields, TextsDialog::SaveCallback onSave, int width, int height, juce::Component* parent = nullptr);

} // namespace tra
