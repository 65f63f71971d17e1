#include "download_policy.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

TEST(DownloadPolicy, AnAttachmentIsTheDispositionTypeAlone) {
  for (const char* attachment : {"attachment", "Attachment", " ATTACHMENT ", "attachment; filename=\"a.txt\"",
                                 "\tattachment;filename*=UTF-8''a.txt"})
    EXPECT_TRUE(is_attachment(attachment)) << attachment;
  for (const char* other : {"", "inline", "inline; filename=attachment", "attachments", "attach", "form-data",
                            "x attachment"})
    EXPECT_FALSE(is_attachment(other)) << other;
}

TEST(DownloadPolicy, OnlyTheMainFramesOwnResponseIsSaved) {
  struct Case {
    bool main_frame;
    bool can_show;
    const char* disposition;
    ResponseAction expected;
  };
  const Case cases[] = {
      {true, true, "", ResponseAction::Show},
      {true, true, "inline", ResponseAction::Show},
      {true, true, "attachment; filename=report.csv", ResponseAction::Save},
      {true, false, "", ResponseAction::Save},
      {false, true, "", ResponseAction::Show},
      {false, true, "attachment", ResponseAction::Refuse},
      {false, false, "", ResponseAction::Refuse},
  };
  for (const auto& c : cases)
    EXPECT_EQ(response_action(c.main_frame, c.can_show, c.disposition), c.expected)
        << c.main_frame << " " << c.can_show << " " << c.disposition;
}

}  // namespace
}  // namespace shell::detail
