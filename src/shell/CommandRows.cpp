// The rows of the command table. They name the frame's own handlers beside the
// features', so this file belongs to the frame; the frame itself reads the rows only
// through CommandTable.h, which knows nothing of it.
#include <type_traits>

#include "features/capture/CaptureCommands.h"
#include "features/documents/DocumentCommands.h"
#include "features/filecommands/ClipboardCommands.h"
#include "features/filecommands/ExternalEditor.h"
#include "features/filecommands/FileCommands.h"
#include "features/imagecommands/ImageCommands.h"
#include "features/markup/MarkupCommands.h"
#include "features/ocr/OcrCommands.h"
#include "shell/CommandTable.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"

namespace {

// Maps a handler's class to the object in TCommands that its handlers run on. This general form
// has no body on purpose of use: only the specializations below can be called, so a row whose
// class has none does not build into a working program. A new handler class therefore needs a
// member in TCommands and a specialization here before its first row.
template <class C>
C& Part(TCommands& c);
// The compiler tells which specialization this is from the return type alone, as C appears nowhere
// in the parameters. The frame serves exit, window arrangement, the hot key items, the tray, the
// properties and the help rows.
template <>
TMainForm& Part(TCommands& c) {
  return c.frame;
}
// Serves the open, save and save-as rows.
template <>
TFileCommands& Part(TCommands& c) {
  return c.files;
}
// Serves copy and paste and also the JPG, PNG and GIF rows, which belong to this class and not to
// TFileCommands.
template <>
TClipboardCommands& Part(TCommands& c) {
  return c.clipboard;
}
// Serves the five capture rows, including the last-region one, the only one of them with a rule
// other than Always.
template <>
TCaptureCommands& Part(TCommands& c) {
  return c.capture;
}
// Serves undo and redo, the cut rows and the four mosaic and blur rows. The latter change pixels,
// yet their handlers are members of this class, so they must not be named under TImageCommands in
// the table.
template <>
TDocumentCommands& Part(TCommands& c) {
  return c.documents;
}
// Serves resize, rotation, reversal, colour depth, the monochrome rows and the negative.
template <>
TImageCommands& Part(TCommands& c) {
  return c.image;
}
// Serves a single row, MenuPaintClick, whose rule EditorIdle no other row uses.
template <>
TExternalEditor& Part(TCommands& c) {
  return c.editor;
}
// Serves the ten tool rows, which share MenuMarkupToolClick, and the colour and bar rows.
template <>
TMarkupCommands& Part(TCommands& c) {
  return c.markup;
}
// Serves the two rows that read text, from the picture or from a region.
template <>
TOcrCommands& Part(TCommands& c) {
  return c.ocr;
}

// Finds the class a member function pointer belongs to. The general form is left incomplete, so
// anything the specialization below does not match is a compile error.
template <class H>
struct TOwner;
// For &TFileCommands::MenuOpenClick, C is TFileCommands, while the return type and parameters are
// matched and dropped. A const member function has a different type and does not match. For an
// inherited function C is the base class that declares it, and Part would then need a
// specialization for that base.
template <class C, class R, class... A>
struct TOwner<R (C::*)(A...)> {
  using type = C;
};

// Calls the handler on its object: with the clicked item when it asks for it, with
// no window (the active one) when it takes a target window, else without arguments.
template <auto Handler>
void Invoke(TCommands& commands, QAction* sender) {
  using H = decltype(Handler);
  // The object is chosen at compile time from the handler's type. The reference matters twice: the
  // handler runs on the real object rather than a copy, and decltype(object) below is a reference
  // type, as the invocability tests need for a call on an existing object.
  auto& object = Part<typename TOwner<H>::type>(commands);
  // The branches must be if constexpr: a handler fits only some of the three calls, and an
  // ordinary if would have to compile them all. The order counts for a handler that could take
  // either pointer, which gets the clicked item. The null window is passed explicitly because
  // default arguments are not available through a member function pointer. A handler needing
  // anything else fails to compile in the last branch.
  if constexpr (std::is_invocable_v<H, decltype(object), QAction*>)
    (object.*Handler)(sender);
  else if constexpr (std::is_invocable_v<H, decltype(object), TChildForm*>)
    (object.*Handler)(nullptr);
  else
    (object.*Handler)();
}

// Fills the first two fields of a row, so the two cannot drift apart: HANDLER(TMainForm,
// MenuExitClick) gives "MenuExitClick" and &Invoke<&TMainForm::MenuExitClick>. Each Invoke has the
// same signature whatever the class, which lets handlers of different classes share one array.
// Rows with the same handler get the same string and the same function, as the six for
// MenuGrayScaleClick do, so the handler name is no unique key and only the sender can differ
// between their calls.
#define HANDLER(Class, Name) #Name, &Invoke < &Class::Name>

// Short names for the rules that several rows use; a rule that serves one row, such as
// TRule::Titled, is written out in the table.
constexpr auto Always = TRule::Always;
constexpr auto OneWindow = TRule::OneWindow;
constexpr auto TwoWindows = TRule::TwoWindows;

// clang-format off
const TCommandRow kCommands[] = {
  // handler                                             rule                  menu item           button            drop-down item     tray item
  {HANDLER(TFileCommands, MenuOpenClick),                Always,               "MenuOpen",         "BtnOpen",        nullptr,           nullptr},
  {HANDLER(TFileCommands, MenuSaveClick),                TRule::Titled,        "MenuSave",         "BtnSave",        nullptr,           nullptr},
  {HANDLER(TFileCommands, MenuSaveAsClick),              OneWindow,            "MenuSaveAs",       "BtnSaveAs",      nullptr,           nullptr},
  {HANDLER(TMainForm, MenuExitClick),                    Always,               "MenuExit",         "BtnExit",        nullptr,           nullptr},
  {HANDLER(TCaptureCommands, MenuCaptActiveClick),       Always,               "MenuCaptActive",   "BtnCaptActive",  nullptr,           "PopCaptActive"},
  {HANDLER(TCaptureCommands, MenuCaptSelectClick),       Always,               "MenuCaptSelect",   "BtnCaptSelect",  nullptr,           "PopCaptSelect"},
  {HANDLER(TCaptureCommands, MenuCaptRegionClick),       Always,               "MenuCaptRegion",   "BtnCaptRegion",  nullptr,           "PopCaptRegion"},
  {HANDLER(TCaptureCommands, MenuCaptLastRegionClick),   TRule::RegionStored,  "MenuCaptLastRegion", nullptr,        nullptr,           nullptr},
  {HANDLER(TCaptureCommands, MenuCaptDesktopClick),      Always,               "MenuCaptDesktop",  "BtnCaptDesktop", nullptr,           "PopCaptDesktop"},
  {HANDLER(TDocumentCommands, MenuUndoClick),            TRule::UndoCopy,      "MenuUndo",         "BtnUndo",        nullptr,           nullptr},
  {HANDLER(TDocumentCommands, MenuRedoClick),            TRule::RedoStep,      "MenuRedo",         "BtnRedo",        nullptr,           nullptr},
  {HANDLER(TClipboardCommands, MenuCopyClick),           OneWindow,            "MenuCopy",         "BtnCopy",        nullptr,           nullptr},
  {HANDLER(TClipboardCommands, MenuJPGClick),            Always,               "MenuJPG",          nullptr,          nullptr,           nullptr},
  {HANDLER(TClipboardCommands, MenuPNGClick),            Always,               "MenuPNG",          nullptr,          nullptr,           nullptr},
  {HANDLER(TClipboardCommands, MenuGIFClick),            Always,               "MenuGIF",          nullptr,          nullptr,           nullptr},
  {HANDLER(TClipboardCommands, MenuPasteClick),          TRule::ClipboardImage, "MenuPaste",       "BtnPaste",       nullptr,           nullptr},
  {HANDLER(TDocumentCommands, MenuCutClick),             OneWindow,            "MenuCut",          "BtnCut",         nullptr,           nullptr},
  {HANDLER(TDocumentCommands, MenuCut16Click),           Always,               "MenuCut16",        nullptr,          "SMenuCut16",      nullptr},
  {HANDLER(TDocumentCommands, MenuCut24Click),           Always,               "MenuCut24",        nullptr,          "SMenuCut24",      nullptr},
  {HANDLER(TDocumentCommands, MenuCut32Click),           Always,               "MenuCut32",        nullptr,          "SMenuCut32",      nullptr},
  {HANDLER(TDocumentCommands, MenuCutAsClick),           Always,               "MenuCutAs",        nullptr,          "SMenuCutAs",      nullptr},
  {HANDLER(TImageCommands, MenuResizeClick),             OneWindow,            "MenuResize",       "BtnResize",      nullptr,           nullptr},
  {HANDLER(TImageCommands, MenuRotateLClick),            Always,               "MenuRotateL",      nullptr,          "SMenuRotateL",    nullptr},
  {HANDLER(TImageCommands, MenuRotateRClick),            Always,               "MenuRotateR",      nullptr,          "SMenuRotateR",    nullptr},
  {HANDLER(TImageCommands, MenuReverseVClick),           Always,               "MenuReverseV",     nullptr,          "SMenuReverseV",   nullptr},
  {HANDLER(TImageCommands, MenuReverseHClick),           Always,               "MenuReverseH",     nullptr,          "SMenuReverseH",   nullptr},
  {HANDLER(TImageCommands, MenuC4bitClick),              Always,               "MenuC4bit",        nullptr,          "PopC4bit",        nullptr},
  {HANDLER(TImageCommands, MenuC8bitClick),              Always,               "MenuC8bit",        nullptr,          "PopC8bit",        nullptr},
  {HANDLER(TImageCommands, MenuC24bitClick),             Always,               "MenuC24bit",       nullptr,          "PopC24bit",       nullptr},
  {HANDLER(TImageCommands, MenuGrayScaleClick),          Always,               "MenuGrayScale",    nullptr,          "SMenuGrayScale",  nullptr},
  {HANDLER(TImageCommands, MenuGrayScaleClick),          Always,               "MenuDither",       nullptr,          "SMenuDither",     nullptr},
  {HANDLER(TImageCommands, MenuGrayScaleClick),          Always,               "N2B1",             nullptr,          "SMenuMono",       nullptr},
  {HANDLER(TImageCommands, MenuGrayScaleClick),          Always,               "MenuOCRDark",      nullptr,          "SMenuOCRDark",    nullptr},
  {HANDLER(TImageCommands, MenuGrayScaleClick),          Always,               "MenuOCRNormal",    nullptr,          "SMEnuOCRNormal",  nullptr},
  {HANDLER(TImageCommands, MenuGrayScaleClick),          Always,               "MenuOCRLite",      nullptr,          "SMenuOCRLite",    nullptr},
  {HANDLER(TOcrCommands, MenuOCRReadClick),              Always,               "MenuOCRRead",      nullptr,          "SMenuOCRRead",    nullptr},
  {HANDLER(TOcrCommands, MenuOCRRegionClick),            Always,               "MenuOCRRegion",    nullptr,          "SMenuOCRRegion",  nullptr},
  {HANDLER(TDocumentCommands, menuMozRoughClick),        Always,               "menuMozRough",     nullptr,          "SMenuMozRough",   nullptr},
  {HANDLER(TDocumentCommands, menuMozFineClick),         Always,               "menuMozFine",      nullptr,          "SMenuMozFine",    nullptr},
  {HANDLER(TDocumentCommands, MenuBlueClick),            Always,               "MenuBlue",         nullptr,          "SMenuBlue",       nullptr},
  {HANDLER(TDocumentCommands, MenuBlueSClick),           Always,               "MenuBlueS",        nullptr,          "S1",              nullptr},
  {HANDLER(TImageCommands, MenuNegaPosiClick),           OneWindow,            "MenuNP",           nullptr,          nullptr,           nullptr},
  {HANDLER(TExternalEditor, MenuPaintClick),             TRule::EditorIdle,    "MenuPaint",        "BtnPaint",       nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupSelect", nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupPen",    nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupLine",   nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupArrow",  nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupRect",   nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupEllipse", nullptr,         nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupMarker", nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupFill",   nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupText",   nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupToolClick),        Always,               "MenuMarkupStep",   nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupColorClick),       Always,               "MenuMarkupColor",  nullptr,          nullptr,           nullptr},
  {HANDLER(TMarkupCommands, MenuMarkupBarClick),         Always,               "MenuMarkupBar",    nullptr,          nullptr,           nullptr},
  {HANDLER(TMainForm, MenuHotActiveWinClick),            Always,               "MenuHotActiveWin", nullptr,          nullptr,           nullptr},
  {HANDLER(TMainForm, MenuHotDesktopClick),              Always,               "MenuHotDesktop",   nullptr,          nullptr,           nullptr},
  {HANDLER(TMainForm, MenuHotRegionClick),               Always,               "MenuHotRegion",    nullptr,          nullptr,           nullptr},
  {HANDLER(TMainForm, MenuTasktrayClick),                Always,               "MenuTasktray",     nullptr,          nullptr,           "PopupResetTaskTray"},
  {HANDLER(TMainForm, MenuPropertyClick),                Always,               "MenuProperty",     nullptr,          nullptr,           nullptr},
  {HANDLER(TMainForm, MenuTileClick),                    TwoWindows,           "MenuTile",         "BtnTile",        nullptr,           nullptr},
  {HANDLER(TMainForm, MenuCascadeClick),                 TwoWindows,           "MenuCascade",      "BtnCascade",     nullptr,           nullptr},
  {HANDLER(TMainForm, MenuArrangeClick),                 TwoWindows,           "MenuArrange",      "BtnArrange",     nullptr,           nullptr},
  {HANDLER(TMainForm, MenuCloseCClick),                  OneWindow,            "MenuCloseC",       "BtnCloseC",      nullptr,           nullptr},
  {HANDLER(TMainForm, MenuHContentsClick),               Always,               "MenuHContents",    nullptr,          nullptr,           nullptr},
  {HANDLER(TMainForm, MenuHAboutClick),                  Always,               "MenuHAbout",       nullptr,          nullptr,           nullptr},
  {HANDLER(TMainForm, PopupOpenMainClick),               Always,               nullptr,            nullptr,          nullptr,           "PopupOpenMain"},
};

// The rule comes last here but third in kCommands, so fields cannot be copied across in the same
// order. A null pointer means the submenu has no such button or drop-down: MenuCopyAs and H2 have
// neither, MenuOCR has only a drop-down. Each submenu carries a rule of its own, separate from
// those of the command rows; MenuOCR and H2 are the two that use Always. The names are plain
// strings, so the compiler does not notice a changed spelling.
const TSubmenuRow kSubmenus[] = {
  // submenu        button          drop-down        rule
  {"MenuCopyAs",   nullptr,        nullptr,         OneWindow},
  {"MenuCUtSize",  "BtnCutSize",   "PopupSize",     OneWindow},
  {"MenuRotate",   "BtnRotate",    "PopupRorate",   OneWindow},
  {"MenuReverse",  "BtnReverse",   "PopupReverse",  OneWindow},
  {"MenuColDepth", "BtnColDepth",  "PopupColDepth", OneWindow},
  {"MenuMono",     "BtnMono",      "PopupMono",     OneWindow},
  {"MenuOCR",      nullptr,        "OCR1",          Always},
  {"MenuMozaik",   "BtnMozik",     "PopupMozik",    OneWindow},
  {"H2",           nullptr,        nullptr,         Always},
};
// clang-format on

}  // namespace

// The span refers to the static array and copies nothing, so it stays valid for the whole run and
// the caller owns nothing. Its length comes from the array type: a row added above is included
// without a count to update.
std::span<const TCommandRow> CommandTable() { return kCommands; }
// Callers reach the submenu rows only through this view, since the array is local to this file;
// the elements are const and come in table order.
std::span<const TSubmenuRow> SubmenuTable() { return kSubmenus; }
