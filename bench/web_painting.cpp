#include "web_painting.hpp"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace mavlet::bench {
namespace {

// Whether the web process `pid` paints on the CPU: its environment holds the variable with any
// value but "0", the test WebKit makes.
bool paints_on_cpu(pid_t pid) {
  std::ifstream environment("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  const std::string prefix = "WEBKIT_SKIA_ENABLE_CPU_RENDERING=";
  for (std::string entry; std::getline(environment, entry, '\0');) {
    if (entry.rfind(prefix, 0) == 0) return entry.substr(prefix.size()) != "0";
  }
  return false;
}

// Whether the web process `pid` composites layers: WebKit runs its compositor on threads of their
// own ("ThreadedCompositor", the name cut to its last part), and only in that mode.
bool composites_layers(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (folder == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.find("Compositor") != std::string::npos) found = true;
  }
  closedir(folder);
  return found;
}

}  // namespace

std::vector<pid_t> process_tree(pid_t root) {
  std::map<pid_t, std::vector<pid_t>> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), {});
      size_t close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(text.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      children[parent].push_back(pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> tree{root};
  for (size_t i = 0; i < tree.size(); ++i) {
    for (pid_t child : children[tree[i]]) tree.push_back(child);
  }
  return tree;
}

std::vector<WebPainting> web_paintings(pid_t root) {
  std::vector<WebPainting> paintings;
  for (pid_t pid : process_tree(root)) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("WebKitWebProces", 0) != 0) continue;
    paintings.push_back(
        {pid, paints_on_cpu(pid) ? "cpu" : "gpu", composites_layers(pid) ? "layers" : "flat"});
  }
  return paintings;
}

}  // namespace mavlet::bench
