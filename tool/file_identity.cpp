#include "file_identity.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tessera {

namespace {

#ifdef _WIN32

// A file on a disk volume: the volume's serial number and the file's index
// on it, the pair Windows keeps per file whatever its path or hard link.
struct disk_file {
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
};

// The longest path the wide file functions take, in UTF-16 units with the
// terminating zero: a counted system string holds at most 65,534 bytes.
constexpr int wide_path_capacity = 32768;

bool find_regular_file(const char* path, disk_file& file) {
  // fopen widens the path from the process code page (UTF-8 under the
  // programs' manifest); so does this, for the wide function: CreateFileA
  // may refuse a path past 260 characters that fopen opens (wine's does),
  // and a qel path naming an input would then go unrecognised and the
  // input be overwritten.
  wchar_t wide_path[wide_path_capacity];
  const int widened =
      MultiByteToWideChar(CP_ACP, 0, path, -1, wide_path, wide_path_capacity);
  if (widened == 0) return false;
  // No access asked and every sharing mode granted, so a file open elsewhere
  // can still be examined; FILE_FLAG_BACKUP_SEMANTICS is what lets a handle
  // to a directory be had at all, which its attributes then rule out.
  const HANDLE handle = CreateFileW(
      wide_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  // Consoles, pipes and NUL are not disk files and are never compared.
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(handle, &info) != 0 &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  static_cast<void>(CloseHandle(handle));
  if (!regular) return false;
  file = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

bool same_file(const disk_file& a, const disk_file& b) {
  return a.volume == b.volume && a.index_high == b.index_high &&
         a.index_low == b.index_low;
}

#else

using disk_file = struct stat;

bool find_regular_file(const char* path, disk_file& file) {
  return stat(path, &file) == 0 && S_ISREG(file.st_mode);
}

bool same_file(const disk_file& a, const disk_file& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#endif

}  // namespace

bool same_regular_file(const char* first, const char* second) {
  disk_file a{};
  disk_file b{};
  return find_regular_file(first, a) && find_regular_file(second, b) &&
         same_file(a, b);
}

}  // namespace tessera
