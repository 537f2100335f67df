/*
 * Moves a bundle started outside an Applications folder into one, after a single alert, and
 * relaunches the new copy. File-local helpers work on path text alone: last component, extension,
 * lexical standardising, file URLs and containment. The static members combine them with platform
 * services to pick the folder with the most entries, refuse a destination that overlaps the
 * source, and build the shell and privileged-script texts. moveIfNecessary drives them in order:
 * location check, folder choice, overlap guard, alert, plain or privileged install, source
 * removal, relaunch. Nothing is stored between launches.
 */
#include "Orvane/Shell/AppMover.h"

#include <algorithm>
#include <cctype>

#include "Platform/Http.h"

namespace orvane {

namespace {

std::string lastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string pathExtension(std::string_view path) {
  const std::string name = lastComponent(path);
  const auto dot = name.rfind('.');
  // No dot, or only a leading one as in ".hidden", gives no extension. "a.b.app" gives "app".
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

bool blank(std::string_view text) {
  // Empty text counts as blank.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Without a trailing slash and with "." and ".." steps taken, as a standardised file URL is.
std::string standardised(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    const auto end = std::min(path.find('/', i), path.size());
    const std::string_view part = path.substr(i, end - i);
    // The walk is purely lexical, without link resolution. A ".." above the root is dropped, so
    // "/a/./b/../c/" becomes "/a/c".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    // Stepping past the slash, the last part has end equal to the size, which ends the loop.
    i = end + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// The "file://" URL of an absolute path, each segment percent-encoded.
std::string fileUrl(std::string_view path) {
  std::string url = "file://";
  std::size_t i = 0;
  for (;;) {
    const auto slash = path.find('/', i);
    url += platform::percentEncoded(path.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i));
    if (slash == std::string_view::npos) return url;
    url += '/';
    i = slash + 1;
  }
}

bool isWithin(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  // The added slash keeps containment at component boundaries: "/ApplicationsOld/x" is not within
  // "/Applications". The root folder holds every path.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.starts_with(prefix);
}

}  // namespace

bool AppMover::isInApplicationsFolder(std::string_view bundlePath, const std::vector<std::string>& applicationDirectories) {
  for (const auto& directory : applicationDirectories) {
    // This is a plain text prefix, with no component boundary. The loop below then accepts any
    // component named exactly "Applications", such as "/Users/me/Applications/x.app".
    if (bundlePath.starts_with(directory)) return true;
  }
  std::size_t i = 0;
  while (i < bundlePath.size()) {
    const auto end = std::min(bundlePath.find('/', i), bundlePath.size());
    if (bundlePath.substr(i, end - i) == "Applications") return true;
    i = end + 1;
  }
  return false;
}

std::optional<std::string> AppMover::preferredApplicationsFolder(const platform::ApplicationFolders& folders) {
  struct Candidate {
    std::string path;
    std::size_t count;
  };
  std::vector<Candidate> candidates;
  for (const auto& directory : folders.applicationDirectories()) {
    std::string resolved = folders.resolvingSymlinks(directory);
    // The system's own folder and anything that is not an existing directory never become
    // candidates.
    if (resolved == kSystemApplications || !folders.isDirectory(resolved)) continue;
    const std::size_t count = folders.itemCount(resolved);
    candidates.push_back({std::move(resolved), count});
  }
  if (candidates.empty()) return std::nullopt;
  // The sort is stable and ascending, so the back is the largest count. On a tie the later folder
  // in the list wins: counts [5, 5] pick the second.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.count < b.count; });
  return candidates.back().path;
}

bool AppMover::isApplicationRunning(const platform::Workspace& workspace, std::string_view bundlePath) {
  const std::string wanted = standardised(bundlePath);
  const auto apps = workspace.runningApplications();
  return std::any_of(apps.begin(), apps.end(), [&](const platform::RunningApplication& app) {
    // Both sides are standardised before comparing. Running applications without a bundle path
    // never match.
    return app.bundlePath && standardised(*app.bundlePath) == wanted;
  });
}

bool AppMover::destinationOverlapsSource(const platform::ApplicationFolders& folders, const std::string& source,
                                         const std::string& destination) {
  const std::string from = folders.resolvingSymlinks(source);
  const std::string to = folders.resolvingSymlinks(destination);
  // Overlap is tested in both directions after links are resolved on both sides.
  return isWithin(to, from) || isWithin(from, to);
}

std::string AppMover::shellQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // Each quote closes the word, adds an escaped quote and reopens, so "it's" becomes 'it'\''s'.
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

std::string AppMover::scriptStringEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Backslashes and double quotes get a backslash, so the script literal decodes back to exactly
    // the shell command.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string AppMover::authorizedInstallScript(const std::string& source, const std::string& destination) {
  // The && runs the copy only after the removal worked. cp -pR copies recursively and keeps
  // attributes.
  const std::string command =
      "rm -rf " + shellQuoted(destination) + " && cp -pR " + shellQuoted(source) + " " + shellQuoted(destination);
  return "do shell script \"" + scriptStringEscaped(command) + "\" with administrator privileges";
}

std::string AppMover::relaunchCommand(std::int32_t processId, const std::string& destination) {
  // The background subshell polls every 0.1 s with kill -0 until the process is gone, then opens
  // the copy. The trailing & lets sh return at once.
  return "(while /bin/kill -0 " + std::to_string(processId) + " >/dev/null 2>&1; do sleep 0.1; done; /usr/bin/open " +
         shellQuoted(destination) + ") &";
}

std::string AppMover::informativeText(std::optional<std::string> applicationName, bool needsAuthorization) {
  std::string text = applicationName.value_or("The App") +
                     " needs to move to your Applications folder in order to work properly.";
  if (needsAuthorization) text += " You need to authenticate with your administrator password to complete this step.";
  return text;
}

AppMover::InstallResult AppMover::authorizedInstall(platform::PrivilegedScripts& scripts, const std::string& source,
                                                    const std::string& destination) {
  // Empty paths, an uncreated script and any failure other than a user cancel all give neither
  // flag, which makes moveIfNecessary terminate.
  if (source.empty() || destination.empty()) return {};
  const auto outcome = scripts.runWithAdministratorPrivileges(authorizedInstallScript(source, destination));
  if (!outcome.created) return {};
  if (outcome.succeeded) return {.cancelled = false, .succeeded = true};
  if (outcome.errorNumber == platform::kScriptUserCancelled) return {.cancelled = true, .succeeded = false};
  return {};
}

void AppMover::relaunch(platform::ChildProcesses& processes, const std::string& destination,
                        std::function<void()> completion) {
  const std::int32_t processId = processes.currentProcessId();
  // The completion is moved into the callback. The shared pointer makes the callback copyable into
  // the child's handler.
  auto openWhenGone = [&processes, destination, processId, completion = std::move(completion)](std::int32_t) {
    processes.run("/bin/sh", {"-c", relaunchCommand(processId, destination)}, nullptr);
    if (completion) completion();
  };
  // A quarantine that cannot be cleared leaves the copy as it is; the relaunch goes on.
  auto shared = std::make_shared<decltype(openWhenGone)>(std::move(openWhenGone));
  // The quarantine attribute is removed recursively. If xattr cannot start, the shell runs anyway
  // with a status of -1, and the status is never read.
  if (!processes.run("/usr/bin/xattr", {"-d", "-r", "com.apple.quarantine", destination},
                     [shared](std::int32_t status) { (*shared)(status); })) {
    (*shared)(-1);
  }
}

void AppMover::moveIfNecessary(const platform::Platform& platform) {
  auto& folders = platform.applicationFolders;
  auto& application = platform.application;
  // The loop repeats only after a cancelled password prompt. Every other path returns.
  for (;;) {
    const std::string source = platform.bundle.bundlePath();
    if (isInApplicationsFolder(source, folders.applicationDirectories())) return;
    const auto folder = preferredApplicationsFolder(folders);
    if (!folder) return;
    // The destination keeps the bundle's own folder name inside the chosen folder.
    const std::string destination = (folder->ends_with('/') ? *folder : *folder + "/") + lastComponent(source);
    // Reached through a link, the "other" folder may hold this very copy: nothing to move, and
    // removing the destination would remove the running application.
    if (destinationOverlapsSource(folders, source, destination)) return;
    // A password is needed when an existing destination is not writable, or when the folder itself
    // is not.
    const bool needsAuthorization =
        (folders.exists(destination) && !folders.isWritable(destination)) || !folders.isWritable(*folder);

    if (!application.isActive()) application.activate(true);
    const auto answer = platform.alerts.runModal(
        {.messageText = "Move to Applications folder",
         .informativeText = informativeText(application.localizedName(), needsAuthorization),
         .buttons = {"Move to Applications Folder", "Do Not Move"}});
    if (answer != platform::kAlertFirstButtonReturn) return;
    // Checked again after the alert, which may have stayed open for any length of time.
    if (destinationOverlapsSource(folders, source, destination)) return;

    if (needsAuthorization) {
      // The privileged script runs only for a destination ending in ".app" and with non-blank
      // paths. Otherwise the application quits.
      if (pathExtension(destination) != "app" || blank(source) || blank(destination)) {
        application.terminate();
        return;
      }
      const auto result = authorizedInstall(platform.privilegedScripts, source, destination);
      // A cancel starts over: the paths are read again and the alert shows again.
      if (result.cancelled) continue;
      if (!result.succeeded) {
        application.terminate();
        return;
      }
    } else {
      if (folders.exists(destination)) {
        // If a copy already at the destination is running, it is opened and this copy stays where
        // it is. Otherwise the old copy is trashed, and if trashing fails the move stops silently.
        if (isApplicationRunning(platform.workspace, destination)) {
          platform.workspace.openUrl(fileUrl(destination));
          return;
        }
        if (!folders.trash(destination)) return;
      }
      if (!folders.copy(source, destination)) return;
    }

    // The source is removed only after the install worked.
    folders.remove(source);
    auto& main = platform.main;
    // The completion holds references to the platform's members, which must outlive the child's
    // end. The exit is posted to the main loop.
    relaunch(platform.processes, destination, [&main, &application] {
      main.post([&application] { application.exit(0); });
    });
    return;
  }
}

}  // namespace orvane
