#pragma once

namespace talso::shell {

// The sizes that follow the main window (W and H are its client width and height).

// The drawer: four fifths of the window, kept between 250 and 400, but never wider than W.
int drawerWidth(int windowWidth);

// Item layouts of the settings pages: W wide, at most 800.
int itemLayoutWidth(int windowWidth);
// The button grid of the list and reset pages: W wide, at most 450.
int listButtonsWidth(int windowWidth);
// The information block: W - 30.
int informationWidth(int windowWidth);
// The connection dialog: W - 30, at most 400.
int connectionDialogWidth(int windowWidth);
// The no-connection message box: W - 40, at most 600.
int noConnectionBoxWidth(int windowWidth);

} // namespace talso::shell
