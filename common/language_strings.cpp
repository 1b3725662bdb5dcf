// Interface texts: key, English default, and the lookup through the localisation.
#include "common/language_strings.h"

#include "common/str_helpers.h"
#include "platform/localized_string.h"

// Each use defines a function that looks its text up anew on every call, under the key
// "module.name" made by stringizing both arguments, with text as the default.
#define TM_TEXT(module, name, text) \
  std::string name() { return platform::GetLocalizedString(#module "." #name, text); }

namespace gKestraneLanguageStrings {

// The keys here take the form "gKestraneLanguageStrings.kCaption_Cancel". Numbers such as "88" and
// "99" in the defaults stay as written.
TM_TEXT(gKestraneLanguageStrings, kCaption_Cancel, "Cancel")
TM_TEXT(gKestraneLanguageStrings, kCaption_File, "File")
TM_TEXT(gKestraneLanguageStrings, kCaption_Help, "Help")
TM_TEXT(gKestraneLanguageStrings, kCaption_ShowHelp, "Show Help")
TM_TEXT(gKestraneLanguageStrings, kCaption_PreparingToProcess88Items, "Preparing to process 88 items.")
TM_TEXT(gKestraneLanguageStrings, kCaption_Save, "Save")
TM_TEXT(gKestraneLanguageStrings, kCaption_Clear, "Clear")
TM_TEXT(gKestraneLanguageStrings, kCaption_SelectAll, "Select All")
TM_TEXT(gKestraneLanguageStrings, kCaption_OK, "OK")
TM_TEXT(gKestraneLanguageStrings, kText_KestraneCopyright, "Copyright 2025-2026 Kestrane. All rights reserved.")
TM_TEXT(gKestraneLanguageStrings, kCaption_About, "About #kApplication_Name")
TM_TEXT(gKestraneLanguageStrings, kCaption_Logs, "Logs")
TM_TEXT(gKestraneLanguageStrings, kCaption_Idle, "Idle...")
TM_TEXT(gKestraneLanguageStrings, kText_DiskFull, "The disk is full.")
TM_TEXT(gKestraneLanguageStrings, kCaption_Source, "Source")
TM_TEXT(gKestraneLanguageStrings, kCaption_Destination, "Destination")
TM_TEXT(gKestraneLanguageStrings, kCaption_Completed, "Completed")
TM_TEXT(gKestraneLanguageStrings, kCaption_MD5, "MD5")
TM_TEXT(gKestraneLanguageStrings, kText_Processing88of99, "Processing 88 of 99")
TM_TEXT(gKestraneLanguageStrings, kCaption_SHA1, "SHA1")
TM_TEXT(gKestraneLanguageStrings, kCaption_SHA2, "SHA256")
TM_TEXT(gKestraneLanguageStrings, kCaption_Created, "Created")
TM_TEXT(gKestraneLanguageStrings, kCaption_Start, "Start")
TM_TEXT(gKestraneLanguageStrings, kCaption_Stop, "Stop")
TM_TEXT(gKestraneLanguageStrings, kCaption_MenuUsed, "Menu Used")
TM_TEXT(gKestraneLanguageStrings, kCaption_WriteReport, "Write Report ...")
TM_TEXT(gKestraneLanguageStrings, kCaption_XXofYYItemsSelected, "XX of YY Items Selected")
TM_TEXT(gKestraneLanguageStrings, kCaption_Caches, "Caches")
TM_TEXT(gKestraneLanguageStrings, kCaption_Areyousureyouwishtoquit, "Are you sure you wish to quit the program ?")

std::string concatenate(std::string_view first, std::string_view second) {
  return gKestraneGlobals1::Str_MakeUTF(first) + gKestraneGlobals1::Str_MakeUTF(second);
}

std::string concatenate(std::string_view first, std::string_view second, std::string_view third) {
  // The first two parts are joined first and then passed as one part, so they go through
  // Str_MakeUTF a second time.
  return concatenate(concatenate(first, second), third);
}

// "XX of YY Items Selected" with {"XX","3"} and {"YY","10"} gives "3 of 10 Items Selected". Text
// with no placeholder comes back byte for byte.
std::string FillPlaceholders(std::string_view text,
                             std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  // This is only a size guess. Longer values make the string grow as usual.
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    for (const auto& [placeholder, value] : values) {
      // An empty placeholder is skipped because it would match without moving i and loop forever.
      // Near the end, substr gives the shorter rest, which cannot equal a longer placeholder.
      if (!placeholder.empty() && text.substr(i, placeholder.size()) == placeholder) {
        out.append(value);
        i += placeholder.size();
        replaced = true;
        break;
      }
    }
    // No placeholder starts at this byte, so it is copied alone. Text moves forward by a match or
    // by this single byte.
    if (!replaced) out.push_back(text[i++]);
  }
  return out;
}

}  // namespace gKestraneLanguageStrings

namespace Globals {

// Its key is "Globals.kApplication_Name", so a localisation can change the application's name as
// well.
TM_TEXT(Globals, kApplication_Name, "Tallowmere")

}  // namespace Globals
