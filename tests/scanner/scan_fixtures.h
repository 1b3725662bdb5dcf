// Source folders for scan tests: pictures that match chosen rules, non-pictures and hostile entries.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/int_convert.h"
#include "scanner/scan_run.h"
#include "scanner/site_rules.h"
#include "tests/support/picture_fixtures.h"

namespace tmtest {

// A black picture on which exactly the plain tests of one rule hold; black matches no reference
// colour, so nothing earlier in the order takes it and the rule's own label is what it gets.
inline RgbPicture PictureForRule(int block, int rule_number, int width = 1000, int height = 100) {
  RgbPicture picture(width, height, 0x000000);
  const GraphicsModule::SiteRule& rule = GraphicsModule::kSiteBlocks[block].rules[rule_number - 1];
  for (const GraphicsModule::PixelTest& test : rule.tests()) {
    if (test.negated) continue;
    const int x = test.from_centre ? platform::DoubleToInt32(width / 2.0 - test.x) : test.x;
    picture.at(x, test.y) = test.colour;
  }
  return picture;
}

inline std::string RuleLabel(int block, int rule_number) {
  return std::string(GraphicsModule::kSiteBlocks[block].rules[rule_number - 1].label);
}

// A view that shows nothing, and keeps only what the user would have been told.
class QuietView : public scanner::ScanView {
 public:
  void SetProgress(int) override {}
  void SetStatus(const std::string&) override {}
  void SetCount(const std::string&) override {}
  void SetPreview(const QImage&) override {}
  void ShowIdle() override {}
  void OpenRunFolder(const platform::FolderItem&) override {}
  void LogDiagnostic(const std::string&) override {}
  void ReportEndedEarly(const std::string& message) override { told.push_back(message); }
  std::vector<std::string> told;
};

// JPEG that keeps single pixels: no subsampling, the finest quantisation.
inline std::string ExactJpeg(const RgbPicture& picture) { return EncodeJpeg(picture, JpegForm::kYuv444, 100); }

}  // namespace tmtest
