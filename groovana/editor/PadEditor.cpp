#include "groovana/editor/PadEditor.h"

namespace groovana
{

PadEditor::PadEditor() {}

void PadEditor::refresh() {}
void PadEditor::setLearning (bool) {}
void PadEditor::setChokeLearning (bool) {}
void PadEditor::updateChokeButton() {}
bool PadEditor::isListOpen() const { return false; }

} // namespace groovana
