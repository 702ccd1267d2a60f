#pragma once
// Windows whose controls stand at fixed places: when the font that is there draws a text wider or
// taller than its control was made for, every place and size of the window grows by one factor,
// so nothing is cut and the controls keep their arrangement. The made size is the minimum.

#include <QWidget>

namespace qvx::ui {

// Grows the window's controls and its fixed client size to fit their texts; call it once, after
// every control has its text and place.
void FitToFont(QWidget& form);

}  // namespace qvx::ui
