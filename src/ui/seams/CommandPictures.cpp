#include "shell/CommandPictures.h"

#include <QPixmap>
#include <array>

namespace {

// The pictures are 16x16 (the program's icon 32x32) pixel art kept as XPM
// sources beside this file; scripts/xpm_palette.py keeps their colour tables
// on the shared palette.
#include "shell/pictures/about.xpm"
#include "shell/pictures/arrange.xpm"
#include "shell/pictures/capture_active.xpm"
#include "shell/pictures/capture_desktop.xpm"
#include "shell/pictures/capture_window.xpm"
#include "shell/pictures/cascade.xpm"
#include "shell/pictures/close_window.xpm"
#include "shell/pictures/colour_depth.xpm"
#include "shell/pictures/copy.xpm"
#include "shell/pictures/crop.xpm"
#include "shell/pictures/cut.xpm"
#include "shell/pictures/cut_size.xpm"
#include "shell/pictures/dither.xpm"
#include "shell/pictures/editor.xpm"
#include "shell/pictures/exit.xpm"
#include "shell/pictures/flip.xpm"
#include "shell/pictures/grey_scale.xpm"
#include "shell/pictures/help.xpm"
#include "shell/pictures/monochrome.xpm"
#include "shell/pictures/mosaic.xpm"
#include "shell/pictures/new.xpm"
#include "shell/pictures/ocr.xpm"
#include "shell/pictures/open.xpm"
#include "shell/pictures/palette.xpm"
#include "shell/pictures/paste.xpm"
#include "shell/pictures/print.xpm"
#include "shell/pictures/program.xpm"
#include "shell/pictures/resize.xpm"
#include "shell/pictures/rotate.xpm"
#include "shell/pictures/save.xpm"
#include "shell/pictures/save_as.xpm"
#include "shell/pictures/settings.xpm"
#include "shell/pictures/tile.xpm"
#include "shell/pictures/undo.xpm"
#include "shell/pictures/zoom.xpm"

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
