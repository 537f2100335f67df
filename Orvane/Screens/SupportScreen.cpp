/*
 * Exposes the Support window to the view as named properties and actions. The constructor starts a
 * SupportFetcher, calls changed() whenever the fetcher publishes, and fills the ViewModelTable
 * tables with getters that read the fetcher afresh on every call. Only detailItems is cached, and
 * select() rebuilds it. The choice is kept as a FAQSection value rather than a row number, so
 * selectedIndex finds it again in each newly published list and gives -1 once it is gone.
 */
#include "Orvane/Screens/SupportScreen.h"

#include <algorithm>

#include "Orvane/Screens/StyledText.h"
#include "Platform/Unicode.h"

namespace orvane {

// Repairs the UTF-8 first so both cuts fall on valid text. The rest starts at the first
// character's byte length, so "Billing" gives "B" and "illing".
std::pair<std::string, std::string> splitFirstCharacter(std::string_view title) {
  const std::string valid = platform::repairUtf8(title);
  const std::string_view first = platform::firstCharacters(valid, 1);
  return {std::string(first), valid.substr(first.size())};
}

// Relies on member order: fetcher_ is started with the member settings_, which is already moved
// in, and fetched_ can only subscribe once fetcher_ exists.
SupportScreen::SupportScreen(platform::MainLoop& main, platform::HttpClient& http,
                             platform::Workspace& workspace, SupportSettings settings)
    : workspace_(workspace),
      settings_(std::move(settings)),
      fetcher_(SupportFetcher::start(main, http, settings_)),
      fetched_(fetcher_->observePublished([this] { changed(); })) {
  defineProperty("sidebar", [this]() -> ViewValue {
    switch (sidebar()) {
      case Sidebar::loading:
        return std::string("loading");
      case Sidebar::empty:
        return std::string("empty");
      case Sidebar::list:
        return std::string("list");
    }
    // Reached only for a value outside the three enumerators; the view then reads nothing.
    return {};
  });
  // While loading: whether the download has ended all the same (it failed), so that the
  // spinner, which nothing will stop now, may turn slowly.
  defineProperty("ended", [this] { return fetcher_->fetchEnded(); });
  defineProperty("sections", [this] {
    ViewRecords rows;
    const auto& shown = fetcher_->shownSections();
    for (std::size_t i = 0; i < sections().size(); ++i) {
      auto [first, rest] = splitFirstCharacter(shown[i].title);
      rows.push_back({{"id", sections()[i].id}, {"first", std::move(first)}, {"rest", std::move(rest)}});
    }
    return rows;
  });
  defineProperty("selectedIndex", [this] {
    const auto index = selectedIndex();
    return index ? static_cast<std::int64_t>(*index) : std::int64_t{-1};
  });
  defineProperty("detailItems", [this] { return detailItems_; });
  defineAction("select", [this](const std::vector<ViewScalar>& arguments) {
    if (arguments.empty()) return;
    // A missing or non-integer argument reads as -1 and is ignored; a whole number sent as 2.0
    // selects row 2.
    const std::int64_t index = scalarInteger(arguments.front(), -1);
    if (index >= 0) select(static_cast<std::size_t>(index));
  });
  defineAction("openMail", [this](const std::vector<ViewScalar>&) { openMail(); });
  defineAction("openLink", [this](const std::vector<ViewScalar>& arguments) {
    if (!arguments.empty()) openLink(scalarText(arguments.front()));
  });
}

SupportScreen::~SupportScreen() = default;

SupportScreen::Sidebar SupportScreen::sidebar() const {
  if (!sections().empty()) return Sidebar::list;
  // Any section shows the list; with none, the sidebar stays loading until the fetcher reports a
  // retrieved document.
  return fetcher_->retrievedSupport() ? Sidebar::empty : Sidebar::loading;
}

std::optional<std::size_t> SupportScreen::selectedIndex() const {
  if (!selectedSection_) return std::nullopt;
  const auto& all = sections();
  const auto it = std::find(all.begin(), all.end(), *selectedSection_);
  if (it == all.end()) return std::nullopt;
  return static_cast<std::size_t>(it - all.begin());
}

void SupportScreen::select(std::size_t index) {
  if (index >= sections().size()) return;
  selectedSection_ = sections()[index];
  // Rebuilt even when the same row is chosen again, then the view is told to re-read.
  detailItems_.clear();
  // Converted and cut when the document was decoded: nothing of that size is done here.
  for (const auto& item : fetcher_->shownSections()[index].items) {
    detailItems_.push_back({{"id", item.id}, {"title", item.title}, {"html", item.html}});
  }
  changed();
}

void SupportScreen::openMail() {
  if (const auto link = settings_.mailLink()) workspace_.openUrl(*link);
}

void SupportScreen::openLink(std::string_view address) {
  if (isOpenableLink(address)) workspace_.openUrl(std::string(address));
}

}  // namespace orvane
