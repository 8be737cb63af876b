// Under Wine the tests' programs run without address-space randomization (scripts/wine-run.sh
// says why: else about one start in some thousands ends at once, its heap over the address of
// Windows' shared user data). Read from Linux's /proc through Wine's Z: drive: this program's
// processes are those whose command line starts with its file's name (Wine opens the files in
// its wineserver, so /proc/self would be the server's).
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>

namespace {

constexpr const char* PROC = "Z:\\proc";
constexpr unsigned long ADDR_NO_RANDOMIZE = 0x0040000;  // Linux's personality flag

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string OwnFileName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).filename().string();
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WineStartTest, ProgramsRunWithoutAddressSpaceRandomization) {
  if (!UnderWine()) GTEST_SKIP() << "not under Wine";
  const std::string own = OwnFileName();
  int found = 0;
  std::error_code unreadable;
  for (const auto& entry : std::filesystem::directory_iterator(PROC, unreadable)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    const std::string command = Read(entry.path() / "cmdline");
    const std::string program = command.substr(0, command.find('\0'));
    if (program.size() < own.size() ||
        program.compare(program.size() - own.size(), own.size(), own) != 0) {
      continue;
    }
    ++found;
    const unsigned long flags = std::stoul(Read(entry.path() / "personality"), nullptr, 16);
    EXPECT_NE(flags & ADDR_NO_RANDOMIZE, 0u) << "process " << pid << ", personality " << std::hex
                                             << flags;
  }
  EXPECT_GT(found, 0) << "no process of " << own << " in " << PROC << ": " << unreadable.message();
}

}  // namespace
