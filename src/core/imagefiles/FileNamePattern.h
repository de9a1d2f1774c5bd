// Names of files that are saved without asking: a pattern of fields, expanded with the time
// of the save and a counter.
//
//   %Y year (2026)   %y year in two digits   %m month   %d day   %j day of the year
//   %H hour          %M minute               %S second  (all zero-padded)
//   %#  the counter   %3# the counter zero-padded to 3 digits (1 to 9)   %% a "%"
//
// Any other "%" is kept as it stands. The extension the expanded name ends in chooses the
// file's format.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/bitmap/Bitmap.h"

namespace quorv {

// The pattern's fields filled from `when` and the counter.
std::string ExpandFileNamePattern(std::string_view pattern, const std::tm& when, int counter);

// Whether the pattern has a counter field.
bool HasCounterField(std::string_view pattern);

// The n-th name (from 1) a save by the pattern tries: with a counter field the expansion with
// counter n; without, the expansion itself, then "_2", "_3" ... before its extension.
std::string CandidateFileName(std::string_view pattern, const std::tm& when, int n);

// How many names a save tries before it gives up.
constexpr int kMostCandidates = 10000;

// Saves the bitmap into the folder under the first name of the pattern that no file has yet
// (CandidateFileName), creating the file so that it never replaces one, and returns its
// path. Throws TSaveError: for a pattern whose expansion is no plain file name (empty,
// ".", "..", or with a "/"), an extension of no format, or a failed write.
std::filesystem::path SaveImageFileByPattern(const TBitmap& bmp,
                                             const std::filesystem::path& folder,
                                             std::string_view pattern, const std::tm& when);

}  // namespace quorv
