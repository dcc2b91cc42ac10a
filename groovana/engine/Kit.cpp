/*
 * Builds a kit without a name or any sample layers, but with a label on every pad.
 */
#include "groovana/engine/Kit.h"

#include "groovana/engine/KitLoader.h"

namespace groovana
{

Kit::Ptr Kit::makeEmpty()
{
    Kit::Ptr kit (new Kit());

    for (int pad = 0; pad < numPieces; ++pad)
        kit->piece (pad).label = groupOfPad (pad) == PieceGroup::kit ? pieceDisplayName (pad) : emptyPadLabel();

    return kit;
}

} // namespace groovana
