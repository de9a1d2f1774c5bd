// The program's version block, kept in its own section of the executable, where
// GetFileVersionText finds it (layout in FileVersion.h). Linked into the program only.
namespace {

__attribute__((used, section(".quorv_version"))) const char kVersionBlock[] =
    "QUORV-VERSION 1\n"
    "Translation=0411,03a4\n"
    "041103a4/CompanyName=Quorvane\n"
    "041103a4/FileDescription=Quorvane Lite\n"
    "041103a4/FileVersion=1.0.0.0\n"
    "041103a4/ProductName=Quorvane Lite\n";

}  // namespace
