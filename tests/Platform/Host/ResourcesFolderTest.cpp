/*
 * Table-driven check of ResourcesFolder::locate(program, variable), which either names a resources
 * folder or refuses with a problem text. Each case gets a fresh temporary tree resolved to its
 * real path, with a decoy resources folder in the working directory. It may also get a program
 * file, resource folders, and a change that alters modes, owners or links before the lookup. A
 * "ROOT" prefix in the variable is replaced by the tree's path. Rows that hand files to uid 65534
 * are added only when running as root.
 */
#include "Platform/Host/ResourcesFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using orvane::platform::host::ResourcesFolder;

// Folders and files with the modes a checkout or an installation has, whatever the umask.
void makeFolder(const fs::path& folder) {
  // The mode is set on the named folder after creating it, so that folder's mode does not depend
  // on the umask.
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0755);
}

// Resource files default to 0644; the program itself is made with 0755.
void makeFile(const fs::path& file, mode_t mode = 0644) {
  makeFolder(file.parent_path());
  std::ofstream(file) << "{}";
  ::chmod(file.c_str(), mode);
}

// A resources folder as the build copies it: Info.json, images, the screens' QML.
void makeResources(const fs::path& folder) {
  // Info.json is what makes a folder count as resources: a folder without it is skipped, and a
  // variable naming one is refused.
  makeFile(folder / "Info.json");
  makeFile(folder / "images" / "orvane.svg");
  makeFile(folder / "qml" / "SupportScreen.qml");
}

// Every case starts in a working directory that holds resources/Info.json (a folder anyone may
// start a copied or misplaced program in, such as /tmp): they are never taken from there.
TEST(ResourcesFolder, OnlyTheProgramsOwnLayoutOrAnAbsoluteVariableAndOnlyWhenNobodyElseCanChangeThem) {
  // Only root may lchown, so the ownership rows depend on this.
  const bool asRoot = ::geteuid() == 0;
  struct Case {
    const char* name;
    // Relative to the tree's top; none means locate gets no program path at all.
    std::optional<const char*> program;  // below the root folder
    std::vector<const char*> resources;  // folders made with their files
    std::optional<std::string> variable;  // $ORVANE_RESOURCES; "ROOT" stands for the root folder
    std::function<void(const fs::path& root)> change;
    // None means locate must refuse, with problem as a substring of its text.
    std::optional<const char*> expected;  // the folder found, or refused
    const char* problem = "";             // part of the refusal
  };
  // Returns a change that sets one path's mode and fails the case if chmod fails.
  const auto chmodded = [](const char* path, mode_t mode) {
    return [path, mode](const fs::path& root) { ASSERT_EQ(::chmod((root / path).c_str(), mode), 0) << path; };
  };
  const auto givenAway = [](const char* path) {
    return [path](const fs::path& root) {
      // lchown changes each entry, links included, without following them; the iterator leaves out
      // the starting folder, so that one is changed after the loop.
      for (const auto& entry : fs::recursive_directory_iterator(root / path)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
      }
      ASSERT_EQ(::lchown((root / path).c_str(), 65534, 65534), 0);
    };
  };
  // In the rows that find something, the folder sits beside the program (app/resources), beside
  // the program's folder (build/resources for build/Orvane or build/bench), or is usr/share/orvane
  // for usr/bin; a/resources, two levels above a/b/c, is never reached.
  const std::vector<Case> cases = {
      {"the build tree's program", "build/Orvane/orvane", {"build/resources"}, {}, {}, "build/resources"},
      {"a program in the build tree's bench folder", "build/bench/a_bench", {"build/resources"}, {}, {},
       "build/resources"},
      {"beside the program first", "app/orvane", {"app/resources", "resources"}, {}, {}, "app/resources"},
      {"an installation", "usr/bin/orvane", {"usr/share/orvane"}, {}, {}, "usr/share/orvane"},
      {"a folder without Info.json does not count", "usr/bin/orvane", {"usr/share/orvane"}, {},
       [](const fs::path& root) { makeFolder(root / "usr" / "bin" / "resources" / "qml"); }, "usr/share/orvane"},
      {"never a walk further up", "a/b/c/orvane", {"a/resources", "resources", "share/orvane"}, {}, {},
       std::nullopt, "no resources found for"},
      {"a copied program without its resources", "copy/orvane", {}, {}, {}, std::nullopt, "no resources found for"},
      {"the variable first", "build/Orvane/orvane", {"build/resources", "mine"}, "ROOT/mine", {}, "mine"},
      {"an empty variable is none", "build/Orvane/orvane", {"build/resources"}, "", {}, "build/resources"},
      {"a relative variable is refused", "build/Orvane/orvane", {"build/resources"}, "resources", {},
       std::nullopt, "must be an absolute path"},
      {"a variable naming no resources", "build/Orvane/orvane", {"build/resources"}, "ROOT/build", {},
       std::nullopt, "holds no Info.json"},
      {"no program known, no variable", std::nullopt, {}, {}, {}, std::nullopt, "set $ORVANE_RESOURCES"},
      {"no program known, the variable", std::nullopt, {"mine"}, "ROOT/mine", {}, "mine"},
      {"the folder writable by others", "app/orvane", {"app/resources"}, {}, chmodded("app/resources", 0757),
       std::nullopt, "is writable by other users (mode 0757)"},
      {"the folder writable by all", "app/orvane", {"app/resources"}, {}, chmodded("app/resources", 0777),
       std::nullopt, "(mode 0777)"},
      {"a folder below writable by the group", "app/orvane", {"app/resources"}, {},
       chmodded("app/resources/qml", 0775), std::nullopt, "qml\" is writable by other users (mode 0775)"},
      {"a screen writable by all", "app/orvane", {"app/resources"}, {},
       chmodded("app/resources/qml/SupportScreen.qml", 0666), std::nullopt, "SupportScreen.qml\" is writable"},
      {"the variable's folder is checked too", "app/orvane", {"mine"}, "ROOT/mine", chmodded("mine", 0777),
       std::nullopt, "(mode 0777)"},
      {"a link to a folder writable by all", "app/orvane", {"app/resources"}, {},
       [](const fs::path& root) {
         makeFolder(root / "shared");
         ::chmod((root / "shared").c_str(), 0777);
         // A link inside the resources leads to a 0777 folder; the refusal names the target and
         // the link it was reached through.
         fs::create_directory_symlink(root / "shared", root / "app" / "resources" / "qml" / "Extra");
       },
       std::nullopt, "shared\" is writable by other users (mode 0777) (reached through the link"},
      {"a link to a private folder", "app/orvane", {"app/resources"}, {},
       [](const fs::path& root) {
         makeFile(root / "kept" / "Extra.qml");
         // A link by itself is accepted when its target and the folders above the target pass the
         // checks.
         fs::create_directory_symlink(root / "kept", root / "app" / "resources" / "qml" / "Extra");
       },
       "app/resources"},
      {"a link to a private folder in a folder others may write", "app/orvane", {"app/resources"}, {},
       [](const fs::path& root) {
         makeFile(root / "shared" / "kept" / "Extra.qml");
         ::chmod((root / "shared").c_str(), 0777);
         // The target is private, but its parent is writable by all, so the target could be
         // swapped and the case is refused.
         fs::create_directory_symlink(root / "shared" / "kept", root / "app" / "resources" / "qml" / "Extra");
       },
       std::nullopt, "shared\" is writable by other users (mode 0777) (reached through the link"},
      {"a link to nothing", "app/orvane", {"app/resources"}, {},
       [](const fs::path& root) {
         // A dangling link has nothing whose mode can be read, so it is refused rather than
         // skipped.
         fs::create_symlink(root / "later", root / "app" / "resources" / "qml" / "Later.qml");
       },
       std::nullopt, "later\" cannot be checked"},
      // Whoever may write to a folder on the way can move the resources away and put others in
      // their place after the check: every folder up to / counts, a shared one only with the
      // sticky bit (as /tmp), where nobody moves what another owns.
      {"a folder above writable by others", "app/orvane", {"app/resources"}, {}, chmodded("app", 0757),
       std::nullopt, "app\" is writable by other users (mode 0757)"},
      {"a folder above writable by the group", "build/Orvane/orvane", {"build/resources"}, {},
       chmodded("build", 0775), std::nullopt, "build\" is writable by other users (mode 0775)"},
      {"a folder above shared with the sticky bit", "app/orvane", {"app/resources"}, {},
       chmodded("app", 01777), "app/resources"},
      {"a link on the way: its real path", "app/orvane", {"real/mine"}, "ROOT/linked/mine",
       [](const fs::path& root) { fs::create_directory_symlink(root / "real", root / "linked"); },
       "real/mine"},
      {"a link on the way to a folder under one others may write", "app/orvane", {"shared/real/mine"},
       "ROOT/linked/mine",
       [](const fs::path& root) {
         ::chmod((root / "shared").c_str(), 0777);
         // The variable resolves through the link into shared/real, and shared being 0777 refuses
         // it even though the path given never names shared.
         fs::create_directory_symlink(root / "shared" / "real", root / "linked");
       },
       std::nullopt, "shared\" is writable by other users (mode 0777)"},
      {"a link on the way in a folder others may write", "app/orvane", {"mine"}, "ROOT/shared/linked",
       [](const fs::path& root) {
         makeFolder(root / "shared");
         ::chmod((root / "shared").c_str(), 0777);
         // The target is private, but the link sits in a 0777 folder where anyone could replace
         // it.
         fs::create_directory_symlink(root / "mine", root / "shared" / "linked");
       },
       std::nullopt, "shared\" is writable by other users (mode 0777)"},
      {"a relative link on the way", "app/orvane", {"real/mine"}, "ROOT/app/linked",
       [](const fs::path& root) { fs::create_directory_symlink("../real/mine", root / "app" / "linked"); },
       "real/mine"},
  };
  // A copy, so the root-only rows can be appended to it.
  std::vector<Case> all = cases;
  // Only root can give files away; elsewhere these rows would test nothing more.
  if (asRoot) {
    all.push_back({"a screen of another user", "app/orvane", {"app/resources"}, {},
                   givenAway("app/resources/qml"), std::nullopt, "belongs to another user (uid 65534)"});
    all.push_back({"another user's folder", "app/orvane", {"app/resources"}, {}, givenAway("app/resources"),
                   std::nullopt, "belongs to another user (uid 65534)"});
    all.push_back({"another user's folder above", "app/orvane", {"app/resources"}, {},
                   [](const fs::path& root) { ASSERT_EQ(::lchown((root / "app").c_str(), 65534, 65534), 0); },
                   std::nullopt, "app\" belongs to another user (uid 65534)"});
    // A sticky folder keeps others from moving what is yours, but a link of theirs is theirs to
    // replace.
    all.push_back({"another user's link in a sticky folder", "app/orvane", {"mine"}, "ROOT/shared/linked",
                   [](const fs::path& root) {
                     makeFolder(root / "shared");
                     ::chmod((root / "shared").c_str(), 01777);
                     fs::create_directory_symlink(root / "mine", root / "shared" / "linked");
                     // The link itself, not its target, belongs to uid 65534, so that user could
                     // replace it even inside the sticky folder.
                     ASSERT_EQ(::lchown((root / "shared" / "linked").c_str(), 65534, 65534), 0);
                   },
                   std::nullopt, "linked\" belongs to another user (uid 65534)"});
    // The developer's build run by root: its owner can change the program itself.
    all.push_back({"the program's owner's tree run by root", "build/Orvane/orvane", {"build/resources"}, {},
                   givenAway("build"), "build/resources"});
  }

  // Each case builds its own tree, so no change leaks into the next one.
  for (const auto& c : all) {
    SCOPED_TRACE(c.name);
    orvane::testing::TemporaryFolder folder;
    // (The folder found is named by its real path.)
    const fs::path top = fs::canonical(folder.path());
    // Every case has this decoy; "no program known, no variable" still refuses with it present.
    makeResources(top / "work" / "resources");
    // The working directory is switched for this iteration only.
    const orvane::testing::ScopedWorkingDirectory inWork(top / "work");
    std::optional<fs::path> program;
    if (c.program) {
      program = top / *c.program;
      makeFile(*program, 0755);
    }
    for (const char* resources : c.resources) makeResources(top / resources);
    // Runs after everything is made, so it can loosen modes or owners the helpers just set.
    if (c.change) c.change(top);
    std::optional<std::string> variable = c.variable;
    // For example "ROOT/mine" becomes the tree's path followed by "/mine"; a relative value such
    // as "resources" and an empty one pass through unchanged.
    if (variable && variable->starts_with("ROOT")) variable = top.string() + variable->substr(4);

    const auto found = ResourcesFolder::locate(program, variable);
    if (c.expected) {
      // Compared with the real path under the tree's canonical top, so a folder reached through a
      // link is expected as its target (real/mine).
      EXPECT_EQ(found.path, top / *c.expected) << found.problem;
      EXPECT_TRUE(found);
    } else {
      EXPECT_FALSE(found) << found.path;
      // The problem text is printed on failure so a wrong refusal can be told from the expected
      // one.
      EXPECT_NE(found.problem.find(c.problem), std::string::npos) << found.problem;
    }
  }
}

}  // namespace
