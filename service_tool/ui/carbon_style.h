#pragma once

class QApplication;
class QFont;

namespace kiv::ui {

// The tool's dark look, close to the "Carbon" style technicians know from the Windows build.
void applyCarbonStyle(QApplication& app);

QFont windowFont(); // Tahoma 8 pt, or its metric twin here
QFont statusFont(); // Courier New, 15 px high

} // namespace kiv::ui
