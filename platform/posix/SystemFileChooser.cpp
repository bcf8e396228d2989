// The open and save dialogs on POSIX desktops, through the dialog tool.
#include <algorithm>
#include <cctype>

#include "platform/SystemDialogs.h"
#include "platform/posix/DialogTool.h"
#include "platform/posix/Subprocess.h"

namespace platform {
namespace {

// Linux file names are case-sensitive, the patterns of this program are not ("*.FXP" must find
// x.fxp): offer each pattern as given and in lower and upper case.
std::vector<std::string> patternVariants(const std::vector<std::string>& patterns) {
  std::vector<std::string> variants;
  // Drops empty patterns and repeats while keeping the order: "*.FXP" gives "*.FXP" and "*.fxp",
  // since its upper-case form is already there.
  auto add = [&](const std::string& pattern) {
    if (!pattern.empty() && std::find(variants.begin(), variants.end(), pattern) == variants.end())
      variants.push_back(pattern);
  };
  for (const std::string& pattern : patterns) {
    std::string lower = pattern, upper = pattern;
    // The cast matters: tolower is undefined for the negative values that bytes of non-ASCII names
    // have where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    add(pattern);
    add(lower);
    add(upper);
  }
  return variants;
}

std::string joined(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// Both tools use '|' between a filter's name and its patterns.
std::string filterName(const std::string& name) {
  std::string cleaned = name;
  std::replace(cleaned.begin(), cleaned.end(), '|', '/');
  // kdialogArguments puts one filter on each line, so a line break inside a name would split that
  // filter in two.
  std::replace(cleaned.begin(), cleaned.end(), '\n', ' ');
  return cleaned;
}

// The trailing slash marks the path as a folder to open in, not a file name to preselect. Empty
// stays empty, so that no folder never becomes the root "/".
std::string folderArgument(const std::string& folder) {
  if (folder.empty()) return folder;
  return folder.back() == '/' ? folder : folder + "/";
}

std::vector<std::string> zenityArguments(const std::string& program,
                                         const FileChooser::Request& request) {
  std::vector<std::string> arguments{program, "--file-selection", "--title=" + request.title};
  if (request.mode == FileChooser::Mode::Save) arguments.push_back("--save");
  if (!request.initialFolder.empty())
    arguments.push_back("--filename=" + folderArgument(request.initialFolder));
  // A filter "Presets" with the pattern "*.FXP" becomes "--file-filter=Presets | *.FXP *.fxp", one
  // argument per filter.
  for (const FileChooser::Filter& filter : request.filters)
    arguments.push_back("--file-filter=" + filterName(filter.name) + " | " +
                        joined(patternVariants(filter.patterns), ' '));
  return arguments;
}

std::vector<std::string> kdialogArguments(const std::string& program,
                                          const FileChooser::Request& request) {
  std::vector<std::string> arguments{program, "--title", request.title};
  if (request.ownerWindow != 0) {
    arguments.push_back("--attach");
    arguments.push_back(std::to_string(request.ownerWindow));
  }
  arguments.push_back(request.mode == FileChooser::Mode::Save ? "--getsavefilename"
                                                              : "--getopenfilename");
  // The start folder is positional and comes before the filters; without the "." the filter text
  // would be taken for it.
  arguments.push_back(request.initialFolder.empty() ? "." : folderArgument(request.initialFolder));
  std::vector<std::string> filters;
  // The reverse of zenity's order, patterns first: "*.FXP *.fxp|Presets". All filters travel in a
  // single argument, one per line.
  for (const FileChooser::Filter& filter : request.filters)
    filters.push_back(joined(patternVariants(filter.patterns), ' ') + "|" +
                      filterName(filter.name));
  if (!filters.empty()) arguments.push_back(joined(filters, '\n'));
  return arguments;
}

}  // namespace

// Blocks until the dialog is closed. False covers a missing tool, a cancelled dialog and a failed
// run alike, and `path` is then left as it was.
bool chooseWithSystemDialog(const FileChooser::Request& request, std::string& path) {
  DialogTool tool = DialogTool::find();
  if (tool.kind == DialogTool::Kind::None) return false;
  std::vector<std::string> arguments = tool.kind == DialogTool::Kind::Zenity
                                           ? zenityArguments(tool.path, request)
                                           : kdialogArguments(tool.path, request);
  std::string output;
  if (Subprocess::run(arguments, &output) != 0) return false;  // cancelled or failed
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  // A tool that exits with 0 but prints only line ends has chosen nothing.
  if (output.empty()) return false;
  path = output;
  return true;
}

}  // namespace platform
