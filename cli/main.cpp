// kestgagv: the command-line host of the dialog library.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "host/services.h"
#include "platform/desktop.h"
#include "platform/driver.h"
#include "platform/sheet.h"

namespace {

using namespace kestgagv;

constexpr ui::ControlTemplate kDemoControls[] = {
    {100, ui::ControlKind::kStatic, "图表标题(&T):", 0, {7, 7, 200, 8}},
    {101, ui::ControlKind::kEdit, "", 0, {7, 17, 200, 30}, ui::kStyleMultiLine},
    {102, ui::ControlKind::kCheckBox, "显示图例(&L)", 0, {7, 52, 100, 10}},
};
constexpr ui::PageTemplate kDemoPage{900, "标题", 220, 70, kDemoControls};

int Demo() {
  ui::ScopedDesktop desktop;
  ScopedHostServices services;
  ui::PropertySheet sheet("演示");
  sheet.AddPage(std::make_unique<ui::PropertyPage>(&kDemoPage));
  sheet.Create();
  ui::Driver driver(sheet);
  driver.Set("图表标题", "Sales\n2005");
  driver.Set("显示图例", "on");
  std::cout << "sheet\t" << sheet.caption() << "\n" << driver.Describe();
  return driver.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) return Demo();
  std::fprintf(stderr, "usage: kestgagv demo\n");
  return 2;
}
