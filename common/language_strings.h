// The interface's localisable texts, each looked up anew at every use, and the joiners.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace gKestraneLanguageStrings {

std::string kCaption_Cancel();
std::string kCaption_File();
std::string kCaption_Help();
std::string kCaption_ShowHelp();
std::string kCaption_PreparingToProcess88Items();
std::string kCaption_Save();
std::string kCaption_Clear();
std::string kCaption_SelectAll();
std::string kCaption_OK();
std::string kText_KestraneCopyright();
std::string kCaption_About();
std::string kCaption_Logs();
std::string kCaption_Idle();
std::string kText_DiskFull();
std::string kCaption_Source();
std::string kCaption_Destination();
std::string kCaption_Completed();
std::string kCaption_MD5();
std::string kText_Processing88of99();
std::string kCaption_SHA1();
std::string kCaption_SHA2();
std::string kCaption_Created();
std::string kCaption_Start();
std::string kCaption_Stop();
std::string kCaption_MenuUsed();
std::string kCaption_WriteReport();
std::string kCaption_XXofYYItemsSelected();
std::string kCaption_Caches();
std::string kCaption_Areyousureyouwishtoquit();

// The parts' bytes one after another, unconverted.
std::string concatenate(std::string_view first, std::string_view second);
std::string concatenate(std::string_view first, std::string_view second, std::string_view third);

// Completes a text's placeholders in one left-to-right pass: each placeholder is replaced by its
// own value only, and a value once put in is never searched again, so "Processing 88 of 99" with
// 99 for "88" and 150 for "99" reads "Processing 99 of 150". Earlier pairs win where two could match.
std::string FillPlaceholders(std::string_view text,
                             std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace gKestraneLanguageStrings

namespace Globals {

// The application's name: titles the windows and names the preferences and log files.
std::string kApplication_Name();

}  // namespace Globals
