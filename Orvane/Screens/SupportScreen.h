#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Orvane/Screens/SupportFetcher.h"
#include "Orvane/Screens/SupportSettings.h"
#include "Orvane/Screens/ViewModelTable.h"
#include "Platform/Http.h"
#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

namespace orvane {

// A sidebar row's two texts: the first user-perceived character of a title and the rest of
// it, as written (an emoji with its modifiers, a ZWJ sequence or a flag stays whole; a space
// after it stays at the start of the rest; an empty title gives two empty texts).
std::pair<std::string, std::string> splitFirstCharacter(std::string_view title);

// The Support window: a sidebar of FAQ sections (loading, empty or the list with the contact
// row last) and a detail column with the landing page or the chosen section's questions. One
// per window; it starts its own download when made and starts afresh when the window opens
// again. Downloaded texts are plain text, except each answer, which is given as the safe HTML
// of its inline Markdown. Main loop only.
//
// Properties: sidebar ("loading", "empty" or "list"); ended (the download ended: while
// "loading", it failed and nothing will change the sidebar now); sections (records "id",
// "first", "rest"); selectedIndex (-1: the landing page); detailItems (records "id", "title",
// "html" of the chosen section). Texts are cut to what a support page needs (see
// SupportFetcher::ShownSection). Actions: select(index), openMail, openLink(address).
class SupportScreen final : public ViewModelTable {
 public:
  enum class Sidebar { loading, empty, list };

  SupportScreen(platform::MainLoop& main, platform::HttpClient& http, platform::Workspace& workspace,
                SupportSettings settings);
  ~SupportScreen() override;

  Sidebar sidebar() const;
  const std::vector<FAQSection>& sections() const { return fetcher_->faqSections(); }
  const std::optional<FAQSection>& selectedSection() const { return selectedSection_; }
  // The row of the chosen section (the first equal one), or nothing.
  std::optional<std::size_t> selectedIndex() const;

  // The user chose a row.
  void select(std::size_t index);
  // The contact row and "Email Support": the mail link of the support address, when set.
  void openMail();
  // A link in an answer: only an http, https or mailto address is opened.
  void openLink(std::string_view address);

  const std::shared_ptr<SupportFetcher>& fetcher() const { return fetcher_; }

 private:
  platform::Workspace& workspace_;
  SupportSettings settings_;
  std::shared_ptr<SupportFetcher> fetcher_;
  platform::Observation fetched_;
  std::optional<FAQSection> selectedSection_;
  // The chosen section's cells, made when it is chosen.
  ViewRecords detailItems_;
};

}  // namespace orvane
