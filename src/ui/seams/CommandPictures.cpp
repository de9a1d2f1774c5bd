#include "ui/seams/CommandPictures.h"

#include <QPixmap>
#include <array>

namespace {

// The pictures are 16x16 (the program's icon 32x32) pixel art kept as XPM
// sources beside this file; scripts/xpm_palette.py keeps their colour tables
// on the shared palette.
#include "ui/seams/pictures/about.xpm"
#include "ui/seams/pictures/arrange.xpm"
#include "ui/seams/pictures/capture_active.xpm"
#include "ui/seams/pictures/capture_desktop.xpm"
#include "ui/seams/pictures/capture_window.xpm"
#include "ui/seams/pictures/cascade.xpm"
#include "ui/seams/pictures/close_window.xpm"
#include "ui/seams/pictures/colour_depth.xpm"
#include "ui/seams/pictures/copy.xpm"
#include "ui/seams/pictures/crop.xpm"
#include "ui/seams/pictures/cut.xpm"
#include "ui/seams/pictures/cut_size.xpm"
#include "ui/seams/pictures/dither.xpm"
#include "ui/seams/pictures/editor.xpm"
#include "ui/seams/pictures/exit.xpm"
#include "ui/seams/pictures/flip.xpm"
#include "ui/seams/pictures/grey_scale.xpm"
#include "ui/seams/pictures/help.xpm"
#include "ui/seams/pictures/monochrome.xpm"
#include "ui/seams/pictures/mosaic.xpm"
#include "ui/seams/pictures/new.xpm"
#include "ui/seams/pictures/ocr.xpm"
#include "ui/seams/pictures/open.xpm"
#include "ui/seams/pictures/palette.xpm"
#include "ui/seams/pictures/paste.xpm"
#include "ui/seams/pictures/print.xpm"
#include "ui/seams/pictures/program.xpm"
#include "ui/seams/pictures/redo.xpm"
#include "ui/seams/pictures/resize.xpm"
#include "ui/seams/pictures/rotate.xpm"
#include "ui/seams/pictures/save.xpm"
#include "ui/seams/pictures/save_as.xpm"
#include "ui/seams/pictures/settings.xpm"
#include "ui/seams/pictures/tile.xpm"
#include "ui/seams/pictures/undo.xpm"
#include "ui/seams/pictures/zoom.xpm"

// Indexes 15 and 19 to 22 are not used by any command yet; they hold spares
// that fit the program (palette, zoom, crop, new, print).
const std::array<const char* const*, kCommandPictureCount> kPictures = {
    open_xpm,             // 0
    save_as_xpm,          // 1
    save_xpm,             // 2
    capture_active_xpm,   // 3
    capture_window_xpm,   // 4
    capture_desktop_xpm,  // 5
    copy_xpm,             // 6
    paste_xpm,            // 7
    cut_xpm,              // 8
    cut_size_xpm,         // 9
    dither_xpm,           // 10
    grey_scale_xpm,       // 11
    flip_xpm,             // 12
    rotate_xpm,           // 13
    colour_depth_xpm,     // 14
    palette_xpm,          // 15
    monochrome_xpm,       // 16
    ocr_xpm,              // 17
    resize_xpm,           // 18
    zoom_xpm,             // 19
    crop_xpm,             // 20
    new_xpm,              // 21
    print_xpm,            // 22
    exit_xpm,             // 23
    cascade_xpm,          // 24
    help_xpm,             // 25
    arrange_xpm,          // 26
    settings_xpm,         // 27
    tile_xpm,             // 28
    mosaic_xpm,           // 29
    undo_xpm,             // 30
    about_xpm,            // 31
    close_window_xpm,     // 32
    editor_xpm,           // 33
    redo_xpm,             // 34
};

// The picture as drawn, and for screens scaled to twice the size the same
// picture with every pixel doubled, so that it stays sharp there.
QIcon PixelArt(const char* const* xpm) {
  const QPixmap drawn(xpm);
  QIcon icon(drawn);
  icon.addPixmap(drawn.scaled(drawn.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  return icon;
}

}  // namespace

QIcon CommandPicture(int index) {
  if (index < 0 || index >= kCommandPictureCount) return {};
  return PixelArt(kPictures[static_cast<std::size_t>(index)]);
}

QIcon ProgramIcon() { return PixelArt(program_xpm); }
