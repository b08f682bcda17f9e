#pragma once

class QAbstractScrollArea;

namespace talso::screens {

// Scroll bars as a phone shows them: thin, drawn over the content instead of taking room from
// it, and faded out while the list rests.
void useOverlayScrollBars(QAbstractScrollArea* area);

} // namespace talso::screens
