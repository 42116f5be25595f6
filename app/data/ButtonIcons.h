#pragma once

#include <QIcon>

// The data module's image list `ButtonIcons`: the glyphs of the settings frame's report buttons. Image 0 (the report
// file pickers) is an opening folder, image 1 (the report "Edit" buttons) a pencil over a page. Drawn here, at the
// list's 16 pixels and twice that for high-density screens.
namespace ButtonIcons {

constexpr int Count = 2;
// An empty icon for an index outside the list.
QIcon image(int index);

}  // namespace ButtonIcons
