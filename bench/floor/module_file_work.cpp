// The floor of the first-load benchmark: the file work of a load, a save and a quit done in
// plain system calls, in a fresh process, as the editor does it. The module is read once (the
// bytes before the samples, then each sample into a new file of its own in the samples folder);
// the save writes a temporary file beside the module (the head, then each sample read back from
// its file), puts it on the disk, renames it over the module and puts the folder on the disk;
// the quit deletes the sample files.
//   module_file_work REPORT TIMES MODULE SAMPLES HEAD LENGTH...
// It writes the seconds each time took into REPORT, one a line; the first is the cold figure.
//   module_file_work --list REPORT FOLDER
// reads the names of FOLDER once (what a program that must know every name in it, in any case,
// cannot do without) and writes the seconds it took into REPORT.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool Copy(int from, int to, std::vector<char>& buffer, std::size_t count) {
  buffer.resize(count);
  const ssize_t got = read(from, buffer.data(), count);  // a module cut short reads less
  return got >= 0 && write(to, buffer.data(), count) == static_cast<ssize_t>(count);
}

bool LoadSaveQuit(const std::string& module, const std::string& samples, std::size_t head,
                  const std::vector<std::size_t>& lengths) {
  std::vector<char> buffer;
  std::vector<char> head_bytes(head);
  std::vector<std::string> files;
  const int in = open(module.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = in >= 0 && read(in, head_bytes.data(), head) >= 0;
  for (std::size_t i = 0; ok && i < lengths.size(); ++i) {
    files.push_back(samples + "/floor" + std::to_string(i) + ".sam");
    const int out = open(files.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ok = out >= 0 && Copy(in, out, buffer, lengths[i]);
    if (out >= 0) ok = close(out) == 0 && ok;
  }
  if (in >= 0) close(in);
  const std::string folder = module.substr(0, module.rfind('/'));
  const std::string temporary = folder + "/.floor-save";
  const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ok = ok && out >= 0 && write(out, head_bytes.data(), head) == static_cast<ssize_t>(head);
  for (std::size_t i = 0; ok && i < files.size(); ++i) {
    const int sample = open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
    ok = sample >= 0 && Copy(sample, out, buffer, lengths[i]);
    if (sample >= 0) close(sample);
  }
  if (out >= 0) ok = fsync(out) == 0 && close(out) == 0 && ok;
  ok = ok && rename(temporary.c_str(), module.c_str()) == 0;
  const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && directory >= 0 && fsync(directory) == 0;
  if (directory >= 0) close(directory);
  for (const std::string& file : files) unlink(file.c_str());
  return ok;
}

// Every name of the folder read once; false when it cannot be read.
bool ReadNames(const std::string& folder, std::size_t& count) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return false;
  count = 0;
  while (readdir(directory) != nullptr) ++count;
  return closedir(directory) == 0;
}

int ListOnce(const std::string& report_path, const std::string& folder) {
  std::size_t count = 0;
  if (!ReadNames("/", count)) return 1;  // the reading itself made ready, as in a running program
  const auto start = std::chrono::steady_clock::now();
  if (!ReadNames(folder, count)) return 1;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::ofstream report(report_path);
  report << took.count() << "\n";
  return report.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--list") return ListOnce(argv[2], argv[3]);
  if (argc < 6) return 2;
  const int times = std::atoi(argv[2]);
  const std::size_t head = std::strtoul(argv[5], nullptr, 10);
  std::vector<std::size_t> lengths;
  for (int i = 6; i < argc; ++i) lengths.push_back(std::strtoul(argv[i], nullptr, 10));
  std::vector<double> seconds;
  for (int i = 0; i < times; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!LoadSaveQuit(argv[3], argv[4], head, lengths)) return 1;
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::ofstream report(argv[1]);
  for (const double s : seconds) report << s << "\n";
  return report.good() ? 0 : 1;
}
