// Full Unicode lower-casing (multi-character mappings and the final sigma included), and the
// one-letter case fold by which names are told apart, from tables generated at build time;
// never the C library's locale-dependent towlower.
#pragma once

#include <string>
#include <string_view>

namespace dm {

// Lower-cases UTF-8 text. Bytes that are not valid UTF-8 pass through unchanged.
std::string unicode_lower(std::string_view utf8);

// The same, replacing the text it is given; keys built once per listed name use it to spare a
// second string.
void unicode_lower_in_place(std::string& utf8);

// Names as a case-insensitive destination compares them: each letter alone (no final-sigma
// rule, no context, no letter becoming two) taken to the simple case folding of its simple
// upper case. exFAT and NTFS compare letter by letter through upper-case tables, so "ΑΣ" and
// "ασ" are one name there: the fold makes them one too, where lower-casing gives "ας" and
// "ασ". Bytes that are not valid UTF-8 pass through unchanged.
void unicode_fold_in_place(std::string& utf8);

}  // namespace dm
