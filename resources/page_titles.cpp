/*
 * Builds the titles page: three labelled multi-line edits for title, subtitle and caption, placed
 * 45 units apart (y 7, 52, 97), then a group box that holds a fixed note.
 */
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
// clang-format off
constexpr ui::ControlTemplate kControls[] = {
    {kIdcTitleLabel, ControlKind::kStatic, "图表标题(&T):", 0, {7, 7, 250, 8}},
    {kIdcTitle, ControlKind::kEdit, "", 0, {7, 17, 250, 30}, ui::kStyleMultiLine},
    {kIdcSubtitleLabel, ControlKind::kStatic, "图表子标题(&S):", 0, {7, 52, 250, 8}},
    {kIdcSubtitle, ControlKind::kEdit, "", 0, {7, 62, 250, 30}, ui::kStyleMultiLine},
    {kIdcCaptionLabel, ControlKind::kStatic, "题注(&C):", 0, {7, 97, 250, 8}},
    {kIdcCaption, ControlKind::kEdit, "", 0, {7, 107, 250, 30}, ui::kStyleMultiLine},
    {kIdcNoteGroup, ControlKind::kGroupBox, "注释", 0, {7, 145, 250, 40}},
    {kIdcNote, ControlKind::kStatic, "由于图形的大小受所含内容大小的影响，所以您应使用 Enter 键将较长的文本分成几行。", kIdcNoteGroup, {14, 157, 236, 24}},
};
// clang-format on
}  // namespace

// The page is 264 by 192. That fits the note group, which ends at y 145 + 40 = 185, and the
// 250-wide edits, which end at x 7 + 250 = 257.
const ui::PageTemplate kTitlesPage{kTemplateTitles, "标题", 264, 192, kControls};

}  // namespace kestgagv::res
