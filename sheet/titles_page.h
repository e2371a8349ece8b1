// The titles page every chart sheet carries: title, subtitle and caption.
#pragma once

#include <string>

#include "sheet/create_page.h"

namespace kestgagv {

class CtCreateTitlesPage : public CtCreatePage {
 public:
  static constexpr std::size_t kMaxChars = 255;

  CtCreateTitlesPage();

  bool OnInitDialog() override;
  void Reset() override;
  void Sync() override;
  int AppendSyntax(std::string& syntax) override;

 private:
  static const Remembered<CtCreateTitlesPage> kRemembered[];

  std::string title_, subtitle_, caption_;
};

}  // namespace kestgagv
